/* The numbers of the report's messages (a Failure's message), whose texts
   messages.cpp gives; plain macros only. */
#ifndef NUVO_RESOURCE_IDS_H
#define NUVO_RESOURCE_IDS_H

/* Numbers the messages from 101 to 127, each value once. MessageText switches on them, so a
   repeated value would not compile, and 0 has to stay free because a Failure uses it for no
   message. */
#define IDS_OUT_OF_MEMORY       101
#define IDS_CLIPBOARD_BUSY      102
/* The IDS_IO_ ids differ from the error numbers they stand for; IoMessage maps one to the other,
   as error 2 to 103. */
#define IDS_IO_FILE_NOT_FOUND   103
#define IDS_IO_INVALID_NAME     104
#define IDS_IO_TOO_MANY_OPEN    105
#define IDS_IO_ACCESS_DENIED    106
#define IDS_IO_READ_PAST_END    107
#define IDS_IO_DISK_FULL        108
#define IDS_IO_NOT_NUMERIC      109
#define IDS_IO_OTHER            110
#define IDS_ACCESS_VIOLATION    111
#define IDS_STACK_OVERFLOW      112
#define IDS_EXTERNAL_EXCEPTION  113
#define IDS_TEXT_NOT_DELIVERED  114
#define IDS_FILES_NOT_DELIVERED 115
#define IDS_FILES_UNREADABLE    116
#define IDS_NO_PICTURE          117
#define IDS_PICTURE_UNREADABLE  118
#define IDS_PICTURE_TO_CONSOLE  119
#define IDS_PICTURE_NOT_DELIVERED 120
#define IDS_PICTURE_UNDECODABLE 121
#define IDS_DATA_NOT_DELIVERED  122
#define IDS_NO_HTML             123
#define IDS_HTML_UNREADABLE     124
#define IDS_HTML_NOT_DELIVERED  125
#define IDS_NO_RTF              126
#define IDS_RTF_NOT_DELIVERED   127

#endif
