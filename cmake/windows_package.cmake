# The distributable ZIP of the Windows build: the executables, the language
# files and the licence, in one folder named for the program and its version.
set(package_name tavrolunde-${PROJECT_VERSION}-windows)
set(package_folder ${CMAKE_BINARY_DIR}/package/${package_name})
set(package_programs $<TARGET_FILE:tavrolunde-cli>)
set(package_targets tavrolunde-cli)
if(TARGET tavrolunde)
  list(APPEND package_programs $<TARGET_FILE:tavrolunde>)
  list(APPEND package_targets tavrolunde)
endif()
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/${package_name}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${package_folder}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_folder}
  COMMAND ${CMAKE_COMMAND} -E copy ${package_programs} ${language_files} ${package_folder}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${package_folder}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
          ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${package_name}.zip --format=zip ${package_name}
  DEPENDS ${package_targets} ${language_files} ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Packing ${package_name}.zip")
add_custom_target(windows_package ALL DEPENDS ${CMAKE_BINARY_DIR}/${package_name}.zip)

# The installer, tavrolunde-VERSION-x64.msi, built with Debian's wixl. Its
# language files come from a fragment written here from the same list as the
# ZIP's, so that a new language file needs no edit of the installer's source.
find_program(WIXL_COMMAND wixl)
if(WIXL_COMMAND AND TARGET tavrolunde)
  set(msi_name tavrolunde-${PROJECT_VERSION}-x64.msi)
  set(language_fragment ${CMAKE_BINARY_DIR}/package/languages.wxs)
  string(CONCAT fragment "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\"><Fragment>\n"
               "  <ComponentGroup Id=\"LanguageFiles\" Directory=\"INSTALLDIR\">\n")
  foreach(file ${language_files})
    get_filename_component(name ${file} NAME)
    string(MAKE_C_IDENTIFIER "lang_${name}" id)
    string(APPEND fragment
      "    <Component Id=\"${id}\" Guid=\"*\" Win64=\"yes\">"
      "<File Id=\"${id}\" Name=\"${name}\" Source=\"$(var.ProgramDir)/${name}\" KeyPath=\"yes\"/></Component>\n")
  endforeach()
  string(APPEND fragment "  </ComponentGroup>\n</Fragment></Wix>\n")
  file(CONFIGURE OUTPUT ${language_fragment} CONTENT "${fragment}")
  set(msi_source ${PROJECT_SOURCE_DIR}/packaging/windows/tavrolunde.wxs)
  file(RELATIVE_PATH msi_source_dir ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${msi_name}
    # wixl takes the files' paths relative to the folder it runs in only.
    COMMAND ${WIXL_COMMAND} -a x64 -D Version=${PROJECT_VERSION}
            -D ProgramDir=. -D SourceDir=${msi_source_dir}
            -o ${msi_name} ${msi_source} ${language_fragment}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS tavrolunde tavrolunde-cli ${language_files} ${msi_source} ${language_fragment}
            ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/src/ui/win32/tavrolunde.ico
    COMMENT "Building ${msi_name}"
    VERBATIM)
  add_custom_target(windows_installer ALL DEPENDS ${CMAKE_BINARY_DIR}/${msi_name})
endif()
