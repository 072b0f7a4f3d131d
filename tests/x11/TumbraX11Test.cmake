# tumbra_add_x11_test(NAME <name> COMMAND <command> [<arg>...]
#                     [TIMEOUT <seconds>] [SERIAL] [NO_SKIP] [PROGRAM_ENV] [GL_ENV]
#                     [ENVIRONMENT <var=value>...] [ENVIRONMENT_MODIFICATION <op>...]
#                     [FIXTURES_REQUIRED <fixture>...] [LABELS <label>...])
#
# Adds a test that needs an X server: label x11 (and LABELS), reported as skipped on exit code
# 77 (unless NO_SKIP), run alone with SERIAL (for tests that use the display's pointer, keyboard,
# focus or screen-saver settings). PROGRAM_ENV and GL_ENV add the sanitizer build's module keeper
# (TUMBRA_PROGRAM_TEST_ENV for scripts that start the program, TUMBRA_GL_TEST_ENV for GL inside
# the test process); in other builds they add nothing.
function(tumbra_add_x11_test)
    cmake_parse_arguments(arg "SERIAL;NO_SKIP;PROGRAM_ENV;GL_ENV" "NAME;TIMEOUT"
                          "COMMAND;ENVIRONMENT;ENVIRONMENT_MODIFICATION;FIXTURES_REQUIRED;LABELS" ${ARGN})
    if(NOT arg_NAME OR NOT arg_COMMAND OR arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR
                "tumbra_add_x11_test: NAME and COMMAND needed; unknown: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})

    set(labels x11 ${arg_LABELS})
    set_tests_properties(${arg_NAME} PROPERTIES LABELS "${labels}")
    if(NOT arg_NO_SKIP)
        set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
    if(arg_SERIAL)
        set_tests_properties(${arg_NAME} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(DEFINED arg_TIMEOUT)
        set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    endif()
    if(arg_ENVIRONMENT)
        set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
    set(modification ${arg_ENVIRONMENT_MODIFICATION})
    if(arg_PROGRAM_ENV)
        list(APPEND modification ${TUMBRA_PROGRAM_TEST_ENV})
    endif()
    if(arg_GL_ENV)
        list(APPEND modification ${TUMBRA_GL_TEST_ENV})
    endif()
    if(modification)
        set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT_MODIFICATION "${modification}")
    endif()
    if(arg_FIXTURES_REQUIRED)
        set_tests_properties(${arg_NAME} PROPERTIES FIXTURES_REQUIRED "${arg_FIXTURES_REQUIRED}")
    endif()
endfunction()
