# The web program: story.html, story.js and story.wasm in <build>/site, and the content packed
# beside them (assets.data, loaded by assets.js before the story starts). The content is the
# assets of a native build's package (tools/package): STORY_PACKAGE names that folder.
set(STORY_PACKAGE "" CACHE PATH "The package a native build made (its package target)")
if(NOT IS_DIRECTORY "${STORY_PACKAGE}/assets")
  message(FATAL_ERROR "STORY_PACKAGE must name the package of a native build "
                      "(cmake --build --preset release --target package makes build/release/package)")
endif()
set(site ${CMAKE_BINARY_DIR}/site)

add_executable(story_web web/main.cpp web/probe.cpp)
set_target_properties(story_web PROPERTIES OUTPUT_NAME story SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${site})
target_link_libraries(story_web PRIVATE story_app engine_platform engine_platform_audio story_warnings)
target_link_options(story_web PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sENVIRONMENT=web
  -sMINIFY_HTML=0
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_story_probe"
  "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
  --shell-file ${CMAKE_CURRENT_SOURCE_DIR}/web/shell.html)
set_property(TARGET story_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/shell.html)

# The native packer writes the stamp whenever it changed anything in the package's assets.
add_custom_command(OUTPUT ${site}/assets.data ${site}/assets.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${site}/assets.data
          --preload ${STORY_PACKAGE}/assets@/assets --js-output=${site}/assets.js --no-node
  DEPENDS ${STORY_PACKAGE}.stamp
  COMMENT "Packing ${STORY_PACKAGE}/assets for the web"
  VERBATIM)
add_custom_target(story_web_assets ALL DEPENDS ${site}/assets.data ${site}/assets.js)
add_dependencies(story_web story_web_assets)

# The address the server shows first.
file(WRITE ${site}/index.html
  "<!doctype html><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0; url=story.html\">"
  "<a href=\"story.html\">story</a>\n")
