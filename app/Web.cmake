# The browser program: bubbletrack.js, .wasm and .data (the content and the font, preloaded
# into the module's file system). tools/web/build.sh puts them beside the page of web/.
set(BT_WEB_FONT_SOURCE /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(BT_WEB_FONT ${CMAKE_BINARY_DIR}/web-font/DejaVuSans-Bold.ttf)
file(GLOB_RECURSE BT_WEB_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*.json
     ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/game/*.h)
file(GLOB_RECURSE BT_WEB_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
# Only the glyphs the game can show: the font is most of the download otherwise.
add_custom_command(
  OUTPUT ${BT_WEB_FONT}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/web/subset_font.py ${BT_WEB_FONT_SOURCE} ${BT_WEB_FONT}
          ${CMAKE_SOURCE_DIR}/content ${CMAKE_SOURCE_DIR}/game
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/subset_font.py ${BT_WEB_TEXT_SOURCES}
  COMMENT "Font: the glyphs the game uses")
add_custom_target(bt_web_font DEPENDS ${BT_WEB_FONT})

add_executable(bubbletrack WebMain.cpp)
add_dependencies(bubbletrack bt_web_font)
target_link_libraries(bubbletrack PRIVATE bt_app eng_backend_web eng_backend_openal)
target_link_options(bubbletrack PRIVATE -sENVIRONMENT=web "--preload-file=${CMAKE_SOURCE_DIR}/content@/content"
                    "--preload-file=${BT_WEB_FONT}@/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET bubbletrack APPEND PROPERTY LINK_DEPENDS ${BT_WEB_FONT} ${BT_WEB_CONTENT})
