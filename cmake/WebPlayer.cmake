# The player page (`make web`): the game built by Emscripten in a build
# folder of its own, with the terminal widget from npm and the page script,
# put together into one file that `vellumark-world web` fills with a world.
# Not part of the default build, so a machine without Emscripten still builds
# and tests the terminal game.
set(VELLUMARK_WEB AUTO CACHE STRING "Build the web player: AUTO (when Emscripten and Node are found), ON or OFF")
set_property(CACHE VELLUMARK_WEB PROPERTY STRINGS AUTO ON OFF)
set(VELLUMARK_WEB_JOBS 4 CACHE STRING "Parallel jobs of the Emscripten build")

set(VELLUMARK_PLAYER ${CMAKE_BINARY_DIR}/web/vellumark-player.html)
set(VELLUMARK_WEB_ENABLED OFF)
set(VELLUMARK_WEB_MISSING "")
if(NOT VELLUMARK_WEB STREQUAL "OFF")
  find_program(VELLUMARK_EMCMAKE emcmake)
  find_program(VELLUMARK_NODE node)
  find_program(VELLUMARK_NPM npm)
  foreach(tool EMCMAKE NODE NPM)
    if(NOT VELLUMARK_${tool})
      string(TOLOWER ${tool} name)
      list(APPEND VELLUMARK_WEB_MISSING ${name})
    endif()
  endforeach()
  if(VELLUMARK_WEB_MISSING)
    string(REPLACE ";" ", " missing "${VELLUMARK_WEB_MISSING}")
    if(VELLUMARK_WEB STREQUAL "ON")
      message(FATAL_ERROR "VELLUMARK_WEB=ON needs ${missing}")
    endif()
    message(STATUS "The web player is not built: ${missing} not found (apt install emscripten nodejs)")
  else()
    set(VELLUMARK_WEB_ENABLED ON)
  endif()
endif()

if(VELLUMARK_WEB_ENABLED)
  set(web_source ${PROJECT_SOURCE_DIR}/web)
  set(wasm_build ${CMAKE_BINARY_DIR}/web-wasm)
  # Emscripten's optimiser runs under node and needs Debian's node modules.
  set(web_env ${CMAKE_COMMAND} -E env "NODE_PATH=/usr/share/nodejs")
  find_program(VELLUMARK_NINJA ninja)
  set(wasm_generator "")
  if(VELLUMARK_NINJA)
    set(wasm_generator -G Ninja)
  endif()

  # The npm packages of the lock file, installed when it changes (npm
  # writes its own record of what it installed).
  set(npm_installed ${web_source}/node_modules/.package-lock.json)
  add_custom_command(
    OUTPUT ${npm_installed}
    COMMAND ${VELLUMARK_NPM} ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY ${web_source}
    DEPENDS ${web_source}/package.json ${web_source}/package-lock.json
    COMMENT "Installing the web player's npm packages")

  add_custom_target(web
    COMMAND ${web_env} ${VELLUMARK_EMCMAKE} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${wasm_build}
            ${wasm_generator} -DCMAKE_BUILD_TYPE=Release
            -DVELLUMARK_TESTS=OFF -DVELLUMARK_BENCH=OFF --log-level=WARNING
    COMMAND ${web_env} ${CMAKE_COMMAND} --build ${wasm_build} --target vellumark-web -j ${VELLUMARK_WEB_JOBS}
    COMMAND ${VELLUMARK_NODE} ${web_source}/tools/assemble.mjs ${wasm_build}/vellumark-web.js ${VELLUMARK_PLAYER}
    DEPENDS ${npm_installed}
    BYPRODUCTS ${VELLUMARK_PLAYER}
    WORKING_DIRECTORY ${web_source}
    COMMENT "Building the web player"
    VERBATIM)
else()
  add_custom_target(web
    COMMAND ${CMAKE_COMMAND} -E echo "The web player needs emscripten, node and npm (VELLUMARK_WEB=${VELLUMARK_WEB})"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
# What `make test` builds beyond the default: the player when it can be built.
if(VELLUMARK_WEB_ENABLED)
  add_custom_target(web_for_tests DEPENDS web)
else()
  add_custom_target(web_for_tests)
endif()

# The browser tests: headless Chromium plays pages made from the example
# world. Without the tools they are skipped with the reason, except in CI,
# where a skip would hide a broken set-up.
if(VELLUMARK_TESTS AND NOT VELLUMARK_WEB STREQUAL "OFF")
  if(VELLUMARK_WEB_ENABLED)
    file(GLOB VELLUMARK_BROWSER_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/test/*.test.mjs)
    foreach(test ${VELLUMARK_BROWSER_TESTS})
      get_filename_component(name ${test} NAME_WE)
      add_test(NAME browser.${name} COMMAND ${VELLUMARK_NODE} ${test}
               WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/web)
      set_tests_properties(browser.${name} PROPERTIES
        TIMEOUT 600
        SKIP_RETURN_CODE 77
        ENVIRONMENT "VELLUMARK_PLAYER=${VELLUMARK_PLAYER};VELLUMARK_BINARY=$<TARGET_FILE:vellumark>;VELLUMARK_WORLD_BINARY=$<TARGET_FILE:vellumark-world>;VELLUMARK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    endforeach()
  else()
    string(REPLACE ";" ", " missing "${VELLUMARK_WEB_MISSING}")
    add_test(NAME browser.skipped
             COMMAND sh -c "echo 'Browser tests skipped: ${missing} not found'; if [ -n \"$CI\" ]; then exit 1; fi; exit 77")
    set_tests_properties(browser.skipped PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endif()

# The package test checks that the package ships the player and that the
# installed tool publishes a world with it.
if(VELLUMARK_WEB_ENABLED AND TARGET vellumark_tests)
  target_compile_definitions(vellumark_tests PRIVATE VELLUMARK_PLAYER_PAGE="${VELLUMARK_PLAYER}")
endif()
