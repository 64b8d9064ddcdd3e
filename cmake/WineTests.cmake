# The Wine sessions of the black-box tests, and the functions that add tests
# to them. Included once, from the top CMakeLists.txt, before the test
# directories.
#
# A clipboard belongs to one Wine session: a prefix, one Xvfb, one wineserver
# and one keepalive.exe. The tests run in NUVO_WINE_SESSIONS such sessions
# side by side (the fixtures wine_1, wine_2, ...), each started before its
# first test and ended after its last, whatever the tests' results; the tests
# that use the clipboard take their session's lock (clipboard_<k>), so they
# run one at a time per session. Each test is given a session here, at
# configure time, so that `ctest -R <test>` starts only that test's session.
# Session k lives in <build>/wine-<k>/ (its prefix, the prefix's .session
# folder, the tests' scratch files); its prefix is a copy of the one in
# <build>/wine-template/, which the first session start makes.
#
# The sessions take the other test tools (clipview.exe, debugger_recorder.exe)
# from keepalive.exe's folder; tests/wine builds them.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# About one session for three cores: each clipboard test keeps about one core
# busy with Wine's process starts, and the tests without the clipboard run
# beside them. One session on two cores, where more would only contend.
# The cores this process may use (nproc honours affinity and CPU limits of a
# container, which the host's count does not).
execute_process(COMMAND nproc OUTPUT_VARIABLE nuvo_cores OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE nproc_status)
if(NOT nproc_status EQUAL 0 OR NOT nuvo_cores MATCHES "^[0-9]+$")
    cmake_host_system_information(RESULT nuvo_cores QUERY NUMBER_OF_LOGICAL_CORES)
endif()
math(EXPR nuvo_default_sessions "${nuvo_cores} / 3")
if(nuvo_default_sessions LESS 1 OR nuvo_cores LESS_EQUAL 2)
    set(nuvo_default_sessions 1)
elseif(nuvo_default_sessions GREATER 8)
    set(nuvo_default_sessions 8)
endif()
set(NUVO_WINE_SESSIONS ${nuvo_default_sessions} CACHE STRING
    "Wine sessions that the black-box tests are spread over (default from the cores)")
if(NOT NUVO_WINE_SESSIONS MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "NUVO_WINE_SESSIONS must be a whole number of at least 1")
endif()

set(NUVO_WINE_SESSION ${PROJECT_SOURCE_DIR}/scripts/wine-session.sh)
set(NUVO_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
set(NUVO_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wine-template/prefix)

# The expected seconds of the clipboard tests given to each session so far.
set(nuvo_loads "")
foreach(k RANGE 1 ${NUVO_WINE_SESSIONS})
    set(prefix ${CMAKE_BINARY_DIR}/wine-${k}/prefix)
    set(environment "NUVO_WINEPREFIX=${prefix};NUVO_WINE_RUN=${NUVO_WINE_RUN};NUVO_WINE_TEMPLATE=${NUVO_WINE_TEMPLATE}")
    add_test(NAME wine_session_start_${k}
        COMMAND ${NUVO_WINE_SESSION} start $<TARGET_FILE:keepalive>)
    add_test(NAME wine_session_stop_${k} COMMAND ${NUVO_WINE_SESSION} stop)
    set_tests_properties(wine_session_start_${k} PROPERTIES FIXTURES_SETUP wine_${k}
        TIMEOUT 240 ENVIRONMENT "${environment}")
    set_tests_properties(wine_session_stop_${k} PROPERTIES FIXTURES_CLEANUP wine_${k}
        TIMEOUT 60 ENVIRONMENT "${environment}")
    list(APPEND nuvo_loads 0)
endforeach()
set_property(GLOBAL PROPERTY NUVO_WINE_LOADS "${nuvo_loads}")
set_property(GLOBAL PROPERTY NUVO_WINE_NEXT 1)

# nuvo_wine_test(<name> COMMAND <command> [args...] [NO_CLIPBOARD] [TIMEOUT <s>]
#                [SECONDS <s>] [MEMORY] [SLOW] [ENVIRONMENT <var=value>...])
#
# One test inside a Wine session. Windows programs of this build given as the
# command (for example $<TARGET_FILE:launch>) run under Wine by themselves;
# scripts start them with scripts/wine-run.sh (path in NUVO_WINE_RUN), which
# picks up the session's prefix (NUVO_WINEPREFIX) and X display
# (<prefix>.session/display). Tests hold their session's clipboard lock
# unless they say NO_CLIPBOARD: a test that runs nuvo.exe should keep it,
# because a run that goes wrong may copy. A clipboard test goes to the session
# with the fewest expected seconds so far; SECONDS is its own (default 2),
# also its COST when there are several sessions. MEMORY: the test
# takes gigabytes, and runs alone among those that say so (the lock "memory").
# SLOW (and every MEMORY test): labelled "slow", which the windows-quick test
# preset leaves out.
function(nuvo_wine_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NO_CLIPBOARD;MEMORY;SLOW" "TIMEOUT;SECONDS"
        "COMMAND;ENVIRONMENT")
    if(NOT arg_COMMAND)
        message(FATAL_ERROR "nuvo_wine_test(${name}): COMMAND is missing")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()
    if(NOT arg_SECONDS)
        set(arg_SECONDS 2)
    endif()
    get_property(loads GLOBAL PROPERTY NUVO_WINE_LOADS)
    if(arg_NO_CLIPBOARD)
        # No lock to wait for: any session, in turn.
        get_property(session GLOBAL PROPERTY NUVO_WINE_NEXT)
        math(EXPR next "${session} % ${NUVO_WINE_SESSIONS} + 1")
        set_property(GLOBAL PROPERTY NUVO_WINE_NEXT ${next})
    else()
        set(session 1)
        list(GET loads 0 least)
        set(k 2)
        while(k LESS_EQUAL NUVO_WINE_SESSIONS)
            math(EXPR i "${k} - 1")
            list(GET loads ${i} load)
            if(load LESS least)
                set(session ${k})
                set(least ${load})
            endif()
            math(EXPR k "${k} + 1")
        endwhile()
        math(EXPR i "${session} - 1")
        math(EXPR load "${least} + ${arg_SECONDS}")
        list(REMOVE_AT loads ${i})
        list(INSERT loads ${i} ${load})
        set_property(GLOBAL PROPERTY NUVO_WINE_LOADS "${loads}")
    endif()
    set(prefix ${CMAKE_BINARY_DIR}/wine-${session}/prefix)
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED wine_${session}
        TIMEOUT ${arg_TIMEOUT}
        ENVIRONMENT "NUVO_WINEPREFIX=${prefix};NUVO_WINE_RUN=${NUVO_WINE_RUN};${arg_ENVIRONMENT}")
    # With sessions side by side the long tests start first, so that none is
    # left running alone at the end. With one session the order changes
    # nothing but what runs after the tests of gigabytes, which leave Wine
    # slower for a while: those go last, in the order they were added.
    if(NUVO_WINE_SESSIONS GREATER 1)
        set_tests_properties(${name} PROPERTIES COST ${arg_SECONDS})
    endif()
    set(locks "")
    if(NOT arg_NO_CLIPBOARD)
        list(APPEND locks clipboard_${session})
    endif()
    if(arg_MEMORY)
        list(APPEND locks memory)
    endif()
    if(locks)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
    if(arg_MEMORY OR arg_SLOW)
        set_tests_properties(${name} PROPERTIES LABELS slow)
    endif()
endfunction()

# nuvo_wine_cases(<prefix> <driver.py> [LONG <regex> <timeout> <seconds>]
#                 [MEMORY <regex>] [SLOW <regex>] [ARGS <arg>...])
#
# One test per case of a black-box driver (see tests/wine/harness.py), named
# <prefix>_<case>: the driver lists its cases (--list) and runs one, given the
# tools of this build and ARGS. Cases whose name matches the LONG regex get
# that timeout and are expected to take that many seconds; those that match
# the MEMORY regex are MEMORY tests, those that match SLOW are SLOW (see
# nuvo_wine_test). The driver's path is
# taken from the calling directory.
function(nuvo_wine_cases prefix driver)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "MEMORY;SLOW" "LONG;ARGS")
    set(driver ${CMAKE_CURRENT_SOURCE_DIR}/${driver})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${driver}
        ${CMAKE_CURRENT_SOURCE_DIR}/harness.py)
    execute_process(COMMAND ${Python3_EXECUTABLE} ${driver} --list
        OUTPUT_VARIABLE cases OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    foreach(case IN LISTS cases)
        set(options TIMEOUT 120)
        if(arg_LONG)
            list(GET arg_LONG 0 long_cases)
            if(case MATCHES "${long_cases}")
                list(GET arg_LONG 1 timeout)
                list(GET arg_LONG 2 seconds)
                set(options TIMEOUT ${timeout} SECONDS ${seconds})
            endif()
        endif()
        if(arg_MEMORY AND case MATCHES "${arg_MEMORY}")
            list(APPEND options MEMORY)
        endif()
        if(arg_SLOW AND case MATCHES "${arg_SLOW}")
            list(APPEND options SLOW)
        endif()
        nuvo_wine_test(${prefix}_${case} ${options}
            COMMAND ${Python3_EXECUTABLE} ${driver}
            --nuvo $<TARGET_FILE:nuvo> --clipview $<TARGET_FILE:clipview>
            --launch $<TARGET_FILE:launch> ${arg_ARGS} ${case})
    endforeach()
endfunction()
