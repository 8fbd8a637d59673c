# The demo game folder, build/game: the text sources copied as they are,
# binary files made by tools/demobuild from the recipes in demo/recipes.
set(DEMO_GAME_DIR ${CMAKE_BINARY_DIR}/game)
file(GLOB_RECURSE DEMO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/game/*)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/demo_copied.stamp
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/demo/game ${DEMO_GAME_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/demo_copied.stamp
  DEPENDS ${DEMO_FILES}
  COMMENT "Copying the demo game folder")
set(DEMO_RECIPE_DIR ${CMAKE_SOURCE_DIR}/demo/recipes)
file(GLOB DEMO_RECIPES CONFIGURE_DEPENDS ${DEMO_RECIPE_DIR}/*.recipe)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/demo_built.stamp
  COMMAND demobuild ${DEMO_RECIPE_DIR} ${DEMO_GAME_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/demo_built.stamp
  DEPENDS demobuild ${DEMO_RECIPES}
  COMMENT "Building the demo game folder's binary files")
# The sounds: tools/wavebuild makes the WAV files of demo/recipes/sounds.waves.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/demo_sounds.stamp
  COMMAND wavebuild ${DEMO_RECIPE_DIR}/sounds.waves ${DEMO_GAME_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/demo_sounds.stamp
  DEPENDS wavebuild ${DEMO_RECIPE_DIR}/sounds.waves
  COMMENT "Building the demo game folder's sounds")
add_custom_target(demo_data ALL DEPENDS ${CMAKE_BINARY_DIR}/demo_copied.stamp ${CMAKE_BINARY_DIR}/demo_built.stamp
  ${CMAKE_BINARY_DIR}/demo_sounds.stamp)
add_dependencies(ruckstorm demo_data)
