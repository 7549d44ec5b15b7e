# Which layer each test file of tests/core belongs to: its executable links that layer alone,
# here and in the browser build (tests/web/wasm). The engine's take every test file not named
# for a lower layer, and with them the recorders of fakes.h. Sets <layer>_test_sources, paths
# relative to this folder.
set(model_test_sources numbers_test.cpp palette_test.cpp trig_test.cpp)
set(render_test_sources difference_surface_test.cpp)
file(GLOB engine_test_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_LIST_DIR}
     ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
# The allocation count replaces the global operator new: it gets a process of its own.
list(REMOVE_ITEM engine_test_sources alloc_test.cpp ${model_test_sources}
     ${render_test_sources})
