# What the build for Windows needs before its targets: the Wine wrapper that runs its programs
# on this machine, and the folder of the DLLs they load.
enable_language(RC)
set(EXAM_QT_WINDOWS_BIN "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
set(EXAM_QT_WINDOWS_PLUGINS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
    OUTPUT_VARIABLE EXAM_MINGW_LIBSTDCXX OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(EXAM_MINGW_RUNTIME_DIR "${EXAM_MINGW_LIBSTDCXX}" DIRECTORY)
find_file(EXAM_MINGW_WINPTHREAD libwinpthread-1.dll PATHS /usr/x86_64-w64-mingw32/lib REQUIRED NO_DEFAULT_PATH)
get_filename_component(EXAM_MINGW_WINPTHREAD_DIR "${EXAM_MINGW_WINPTHREAD}" DIRECTORY)

# Wine names the Linux root Z:.
set(EXAM_WINE_DLL_PATH "")
foreach(folder IN ITEMS "${EXAM_QT_WINDOWS_BIN}" "${EXAM_MINGW_RUNTIME_DIR}" "${EXAM_MINGW_WINPTHREAD_DIR}")
    string(REPLACE "/" "\\" windowsFolder "Z:${folder}")
    string(APPEND EXAM_WINE_DLL_PATH "${windowsFolder};")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-test.in ${CMAKE_BINARY_DIR}/wine-test @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")

# exam_windows_program(name): what a program needs on Windows: no console window of its own but
# its parent's, when it has one; its icon, version and manifest as resources.
find_program(EXAM_RSVG_CONVERT rsvg-convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(exam_windows_program name)
    string(TOLOWER ${name} lowerName)
    set(svg "${PROJECT_SOURCE_DIR}/packaging/icons/exam-suite-${lowerName}.svg")
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${name}-resources")
    set(EXAM_ICON "${folder}/${name}.ico")
    set(pngs "")
    foreach(size IN ITEMS 16 24 32 48 64 256)
        list(APPEND pngs "${folder}/${size}.png")
        add_custom_command(OUTPUT "${folder}/${size}.png"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
            COMMAND ${EXAM_RSVG_CONVERT} -w ${size} -h ${size} -o "${folder}/${size}.png" "${svg}"
            DEPENDS "${svg}" VERBATIM)
    endforeach()
    add_custom_command(OUTPUT "${EXAM_ICON}"
        COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/packaging/windows/make-icon.py" "${EXAM_ICON}" ${pngs}
        DEPENDS ${pngs} "${PROJECT_SOURCE_DIR}/packaging/windows/make-icon.py"
        COMMENT "Making the icon of ${name}" VERBATIM)
    set(EXAM_PROGRAM ${name})
    set(EXAM_MANIFEST "${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest")
    configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in" "${folder}/${name}.rc" @ONLY)
    set_source_files_properties("${folder}/${name}.rc" PROPERTIES OBJECT_DEPENDS "${EXAM_ICON};${EXAM_MANIFEST}")
    target_sources(${name} PRIVATE "${folder}/${name}.rc" "${PROJECT_SOURCE_DIR}/packaging/windows/ParentConsole.cpp")
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
