# The demo game folder's binary files, made by tools/demobuild from the
# recipes in demo/recipes into build/game.
set(DEMO_RECIPE_DIR ${CMAKE_SOURCE_DIR}/demo/recipes)
file(GLOB DEMO_RECIPES CONFIGURE_DEPENDS ${DEMO_RECIPE_DIR}/*.recipe)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/demo_built.stamp
  COMMAND demobuild ${DEMO_RECIPE_DIR} ${CMAKE_BINARY_DIR}/game
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/demo_built.stamp
  DEPENDS demobuild ${DEMO_RECIPES}
  COMMENT "Building the demo game folder's binary files")
add_custom_target(demo_binary_data ALL DEPENDS ${CMAKE_BINARY_DIR}/demo_built.stamp)
add_dependencies(ruckstorm demo_binary_data)
