# The browser program: bubbletrack.js, .wasm and .data (the content and the font, preloaded
# into the module's file system). tools/web/build.sh puts them beside the page of web/.
# The fonts keep their desktop paths in the module's file system, where the renderer and the
# interface's text layout look for them.
set(BT_WEB_FONT_DIR /usr/share/fonts/truetype/dejavu)
set(BT_WEB_FONTS ${CMAKE_BINARY_DIR}/web-font/DejaVuSans-Bold.ttf ${CMAKE_BINARY_DIR}/web-font/DejaVuSans.ttf)
file(GLOB_RECURSE BT_WEB_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*.json
     ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/game/*.h)
file(GLOB_RECURSE BT_WEB_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
# Only the glyphs the game can show: the font is most of the download otherwise.
set(BT_WEB_PRELOAD)
foreach(font IN LISTS BT_WEB_FONTS)
  get_filename_component(name ${font} NAME)
  add_custom_command(
    OUTPUT ${font}
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/web/subset_font.py ${BT_WEB_FONT_DIR}/${name} ${font}
            ${CMAKE_SOURCE_DIR}/content ${CMAKE_SOURCE_DIR}/game
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/subset_font.py ${BT_WEB_TEXT_SOURCES}
    COMMENT "Font ${name}: the glyphs the game uses")
  list(APPEND BT_WEB_PRELOAD "--preload-file=${font}@${BT_WEB_FONT_DIR}/${name}")
endforeach()
add_custom_target(bt_web_font DEPENDS ${BT_WEB_FONTS})

add_executable(bubbletrack WebMain.cpp)
add_dependencies(bubbletrack bt_web_font)
target_link_libraries(bubbletrack PRIVATE bt_app eng_backend_web eng_backend_openal)
target_link_options(bubbletrack PRIVATE -sENVIRONMENT=web "--preload-file=${CMAKE_SOURCE_DIR}/content@/content"
                    ${BT_WEB_PRELOAD})
set_property(TARGET bubbletrack APPEND PROPERTY LINK_DEPENDS ${BT_WEB_FONTS} ${BT_WEB_CONTENT})
