# The install steps that run at install time, when the prefix and DESTDIR are known. The build
# includes this file once a step, with TUMBRA_INSTALL_STEP naming the step and the variables it
# needs set.

if(TUMBRA_INSTALL_STEP STREQUAL "defaults")
    # A settings file with the defaults beside the installed program, made afresh by the
    # settings maker: the file beside the built program holds whatever was saved into it since.
    set(defaults "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TUMBRA_PROGRAM_DIR}/Tumbra.ini")
    file(REMOVE "${defaults}")
    execute_process(COMMAND "${TUMBRA_MAKE_SETTINGS}" "${defaults}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Cannot make ${defaults}")
    endif()
    message(STATUS "Installing: ${defaults}")

elseif(TUMBRA_INSTALL_STEP STREQUAL "desktop_entries")
    # Desktop entries name the launcher by its full path, which is known only now (cmake
    # --install --prefix may differ from the configured prefix).
    set(hack "${CMAKE_INSTALL_PREFIX}/${TUMBRA_HACK_DIR}/tumbra")
    foreach(entry tumbra:${TUMBRA_DATA_DIR}/applications/screensavers
                  tumbra-settings:${TUMBRA_DATA_DIR}/applications)
        string(REPLACE ":" ";" parts "${entry}")
        list(GET parts 0 name)
        list(GET parts 1 folder)
        file(READ "${TUMBRA_SOURCE_DIR}/${name}.desktop.in" text)
        string(REPLACE "@TUMBRA_HACK@" "${hack}" text "${text}")
        file(WRITE "${TUMBRA_BINARY_DIR}/${name}.desktop" "${text}")
        file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${folder}" TYPE FILE
             FILES "${TUMBRA_BINARY_DIR}/${name}.desktop")
    endforeach()

elseif(TUMBRA_INSTALL_STEP STREQUAL "bin_link")
    # "tumbra" on the user's PATH: a relative link to the launcher among the hacks.
    set(link "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TUMBRA_BIN_DIR}/tumbra")
    message(STATUS "Installing: ${link} -> ${TUMBRA_HACK_FROM_BIN}")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TUMBRA_BIN_DIR}")
    file(REMOVE "${link}")
    file(CREATE_LINK "${TUMBRA_HACK_FROM_BIN}" "${link}" SYMBOLIC)

else()
    message(FATAL_ERROR "Unknown install step \"${TUMBRA_INSTALL_STEP}\"")
endif()
