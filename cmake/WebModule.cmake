# The game as a WebAssembly module for the player page: this is the
# Emscripten build that the native build's `web` target configures in a
# folder of its own. The module (vellumark-web.js and vellumark-web.wasm,
# which the page's assembly gzips into the page) waits for the page without
# blocking it (Asyncify).
file(GLOB VELLUMARK_WEB_BRIDGE CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/web/*_emscripten.cc)
add_executable(vellumark-web ${PROJECT_SOURCE_DIR}/src/main/vellumark_web.cc ${VELLUMARK_WEB_BRIDGE})
target_link_libraries(vellumark-web PRIVATE vellumark_web)
target_link_options(vellumark-web PRIVATE
  -fexceptions
  -sASYNCIFY
  # Room for the call stack of a game suspended deep inside a command.
  -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE
  -sEXPORT_NAME=createVellumark
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH
  -sEXIT_RUNTIME=0
  # Code that never runs below a wait of the game is left as it is: Asyncify
  # would otherwise instrument it all, since operator new may call a new
  # handler through a pointer. The text, the screen model and its painter
  # hold no console and never read a key.
  "-sASYNCIFY_REMOVE=['std::__2::basic_string*','operator new*','std::__2::to_string*','vellumark::ScreenPainter::*','vellumark::ScreenModel::*','vellumark::TranscriptText::*']"
  -O3)
set_target_properties(vellumark-web PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
