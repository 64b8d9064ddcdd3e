# The Wine session of the black-box tests, and the functions that add tests to
# it. Included once, from the top CMakeLists.txt, before the test directories.
#
# All Wine tests share one session (the fixture "wine"): a private prefix in
# the build tree, one Xvfb, one wineserver and one keepalive.exe, started before
# the first test and ended after the last, whatever the tests' results. The
# session takes the other test tools (clipview.exe, debugger_recorder.exe)
# from keepalive.exe's folder; tests/wine builds them.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(NUVO_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(NUVO_WINE_SESSION ${PROJECT_SOURCE_DIR}/scripts/wine-session.sh)
set(NUVO_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
set(NUVO_WINE_ENVIRONMENT "NUVO_WINEPREFIX=${NUVO_WINEPREFIX};NUVO_WINE_RUN=${NUVO_WINE_RUN}")

add_test(NAME wine_session_start COMMAND ${NUVO_WINE_SESSION} start $<TARGET_FILE:keepalive>)
add_test(NAME wine_session_stop COMMAND ${NUVO_WINE_SESSION} stop)
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 180
    ENVIRONMENT "${NUVO_WINE_ENVIRONMENT}")
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60
    ENVIRONMENT "${NUVO_WINE_ENVIRONMENT}")

# nuvo_wine_test(<name> COMMAND <command> [args...] [NO_CLIPBOARD] [TIMEOUT <s>]
#                [ENVIRONMENT <var=value>...])
#
# One test inside the Wine session. Windows programs of this build given as the
# command (for example $<TARGET_FILE:launch>) run under Wine by themselves;
# scripts start them with scripts/wine-run.sh (path in NUVO_WINE_RUN), which
# picks up the prefix (NUVO_WINEPREFIX) and the session's X display
# (<prefix>.session/display). Tests hold the clipboard lock unless they say
# NO_CLIPBOARD: a test that runs nuvo.exe should keep it, because a run that
# goes wrong may copy.
function(nuvo_wine_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NO_CLIPBOARD" "TIMEOUT" "COMMAND;ENVIRONMENT")
    if(NOT arg_COMMAND)
        message(FATAL_ERROR "nuvo_wine_test(${name}): COMMAND is missing")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED wine
        TIMEOUT ${arg_TIMEOUT}
        ENVIRONMENT "${NUVO_WINE_ENVIRONMENT};${arg_ENVIRONMENT}")
    if(NOT arg_NO_CLIPBOARD)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK clipboard)
    endif()
endfunction()

# nuvo_wine_cases(<prefix> <driver.py> [LONG <regex> <seconds>] [ARGS <arg>...])
#
# One test per case of a black-box driver (see tests/wine/harness.py), named
# <prefix>_<case>: the driver lists its cases (--list) and runs one, given the
# tools of this build and ARGS. Cases whose name matches the LONG regex get
# that timeout. The driver's path is taken from the calling directory.
function(nuvo_wine_cases prefix driver)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LONG;ARGS")
    set(driver ${CMAKE_CURRENT_SOURCE_DIR}/${driver})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${driver})
    execute_process(COMMAND ${Python3_EXECUTABLE} ${driver} --list
        OUTPUT_VARIABLE cases OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    foreach(case IN LISTS cases)
        set(timeout 120)
        if(arg_LONG)
            list(GET arg_LONG 0 long_cases)
            if(case MATCHES "${long_cases}")
                list(GET arg_LONG 1 timeout)
            endif()
        endif()
        nuvo_wine_test(${prefix}_${case} TIMEOUT ${timeout}
            COMMAND ${Python3_EXECUTABLE} ${driver}
            --nuvo $<TARGET_FILE:nuvo> --clipview $<TARGET_FILE:clipview>
            --launch $<TARGET_FILE:launch> ${arg_ARGS} ${case})
    endforeach()
endfunction()
