# The text layer's tests: markup parsing, layout, the glyph atlas and line meshes, all on the CPU.
# Included from tests/render/CMakeLists.txt; every text_*_test.cpp here goes into render_text_tests.
file(GLOB STORY_TEXT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/text_*_test.cpp)
if(NOT TARGET render_text_tests)
  if(TARGET engine_render)
    set(STORY_TEXT_LIBS engine_render)
  else()
    # Before the render library exists, the text layer builds on its own: it needs no GL.
    set(STORY_TEXT_DIR ${CMAKE_CURRENT_LIST_DIR}/../../engine/render)
    add_library(engine_text STATIC ${STORY_TEXT_DIR}/font.cpp ${STORY_TEXT_DIR}/rich_text.cpp
                ${STORY_TEXT_DIR}/text_layout.cpp ${STORY_TEXT_DIR}/line_mesh.cpp)
    target_link_libraries(engine_text PUBLIC engine_core story_includes PRIVATE story_warnings)
    if(TARGET engine_ui)
      target_link_libraries(engine_text PUBLIC engine_ui)
    endif()
    set(STORY_TEXT_LIBS engine_text)
  endif()
  story_add_test(render_text_tests SOURCES ${STORY_TEXT_TEST_SOURCES} LIBS ${STORY_TEXT_LIBS})
endif()
