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
