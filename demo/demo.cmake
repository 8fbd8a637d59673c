# The demo game folder, build/game: the text sources copied as they are,
# binary files built from readable sources by the tools.
set(DEMO_GAME_DIR ${CMAKE_BINARY_DIR}/game)
file(GLOB_RECURSE DEMO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/game/*)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/demo_copied.stamp
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/demo/game ${DEMO_GAME_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/demo_copied.stamp
  DEPENDS ${DEMO_FILES}
  COMMENT "Copying the demo game folder")
add_custom_target(demo_data ALL DEPENDS ${CMAKE_BINARY_DIR}/demo_copied.stamp)
add_dependencies(ruckstorm demo_data)
