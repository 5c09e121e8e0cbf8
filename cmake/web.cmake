# The browser build (emcmake cmake; `make web` runs it). emscripten's own ports would download
# their libraries, so SDL2, Bullet and Recast/Detour come from build-web/deps/prefix, built by
# scripts/build-web-deps.sh from Debian's source packages; the header-only libraries are the
# system's own. Provides the same targets the desktop build finds, so the rest is shared.

set(TD_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH "Libraries built for the browser")
list(APPEND CMAKE_FIND_ROOT_PATH "${TD_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${TD_WEB_PREFIX}")

# The toolchain's libc++ predates <coroutine> and floating from_chars/to_chars; GL comes without
# a loader. web/compat fills those in and is searched first.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/compat")
# Threads for the loader; exceptions as on the desktop; symmetric transfer between routines needs
# tail calls (Chrome 112, Firefox 121, Safari 18.2).
add_compile_options(-pthread -fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-pthread -fexceptions -mtail-call)

# -O2 rather than -O3: much the same speed, and room under the page's 3 MB. The cold code is built
# for size on top of that (td_web_cold_code).
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# Only glm, nlohmann and stb from the system's headers: the whole of /usr/include would shadow
# the toolchain's C library.
set(TD_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${TD_HOST_HEADERS}")
foreach(dir glm nlohmann stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh web")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${TD_HOST_HEADERS}/${dir}" SYMBOLIC)
endforeach()
add_library(td_web_host_headers INTERFACE)
target_include_directories(td_web_host_headers SYSTEM INTERFACE "${TD_HOST_HEADERS}")
add_library(glm::glm ALIAS td_web_host_headers)
add_library(nlohmann_json::nlohmann_json ALIAS td_web_host_headers)
set(STB_INCLUDE_DIR "${TD_HOST_HEADERS}")

find_package(SDL2 REQUIRED CONFIG PATHS "${TD_WEB_PREFIX}" NO_DEFAULT_PATH)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()
find_package(Bullet REQUIRED)
find_package(Threads REQUIRED)
# GL ES and OpenAL are the toolchain's own (WebGL2 and WebAudio underneath).
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
target_link_libraries(PkgConfig::OPENAL INTERFACE openal)

find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)

# Paths inside the page's file system (see td_web_page).
set(TD_DATA_DIR "/data")
set(TD_FONT_DIR "/fonts")
add_compile_definitions(TD_FALLBACK_FONT="/fonts/Symbola_hint.ttf")

# Code that runs once or on a tap (scene building, data and save loading, menus, services, the
# command line and the desktop-only modes) is built for size, which takes a good tenth off the
# wasm; what runs every frame (physics, driving, aiming, drawing, the UI's layout and draw list)
# and the loading work that makes things (sounds, sprites, glyphs, the navigation mesh) stays at
# -O2, since all of it built for size costs over a second before the first menu frame.
set(TD_WEB_COLD_LAYERS scene ui progress services state platform)
set(TD_WEB_COLD_ENGINE_SOURCES
  app/application.cpp app/command_line.cpp
  audio/sound_library.cpp audio/recording_audio_backend.cpp
  core/json_data.cpp core/prefab.cpp core/scene_manager.cpp core/log.cpp core/file_write.cpp
  input/input.cpp
  render/demo_scenario.cpp render/png_writer.cpp render/render_modes.cpp render/scenario.cpp
  render/window.cpp render/display_control.cpp
  ui/ui_gallery.cpp ui/ui_builder.cpp ui/ui_scripted_steps.cpp)
# Inside those folders, what runs every match frame or draws pictures stays at -O2: the HUD and
# the joystick, the pools and the sound player, the drawn sprites and the model icons.
set(TD_WEB_HOT_IN_COLD_SOURCES
  ui/game_panel.cpp ui/ui_joystick.cpp ui/game_sprites.cpp
  services/object_pooler.cpp services/sound_manager.cpp
  scene/model_icon.cpp)
function(td_web_cold_code)
  foreach(layer ${TD_WEB_COLD_LAYERS})
    target_compile_options(td_${layer} PRIVATE -Os)
  endforeach()
  list(TRANSFORM TD_WEB_COLD_ENGINE_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/src/engine/")
  list(TRANSFORM TD_WEB_HOT_IN_COLD_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/src/")
  foreach(source ${TD_WEB_COLD_ENGINE_SOURCES} ${TD_WEB_HOT_IN_COLD_SOURCES})
    if(NOT EXISTS "${source}")
      message(FATAL_ERROR "cmake/web.cmake: ${source} is gone: update its list")
    endif()
  endforeach()
  set_source_files_properties(${TD_WEB_COLD_ENGINE_SOURCES} PROPERTIES COMPILE_OPTIONS -Os)
  # Source options come after the folder's, so these win.
  set_source_files_properties(${TD_WEB_HOT_IN_COLD_SOURCES} PROPERTIES COMPILE_OPTIONS -O2)
endfunction()

# The page: index.html, index.js, index.wasm, index.worker.js and index.data (data/ and the fonts).
function(td_web_page target)
  td_web_cold_code()
  find_program(TD_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  set(fonts "${CMAKE_BINARY_DIR}/fonts")
  set(label_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  set(fallback_font /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf)
  add_custom_command(
    OUTPUT "${fonts}/DejaVuSans-Bold.ttf" "${fonts}/Symbola_hint.ttf"
    COMMAND "${TD_PYTHON3}" "${CMAKE_SOURCE_DIR}/web/subset_fonts.py" "${label_font}" "${fallback_font}" "${fonts}"
    DEPENDS "${CMAKE_SOURCE_DIR}/web/subset_fonts.py" "${label_font}" "${fallback_font}"
    COMMENT "Cutting the fonts down for the page")
  add_custom_target(td_web_fonts DEPENDS "${fonts}/DejaVuSans-Bold.ttf" "${fonts}/Symbola_hint.ttf")
  add_dependencies(${target} td_web_fonts)

  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/*")
  set(shell "${CMAKE_SOURCE_DIR}/web/shell.html")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html"
                        LINK_DEPENDS "${shell};${data_files};${fonts}/DejaVuSans-Bold.ttf")
  target_link_options(${target} PRIVATE
    -O2
    "SHELL:--shell-file ${shell}"
    # Debian's emcc crashes in its HTML minifier.
    -sMINIFY_HTML=0
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--preload-file ${fonts}@/fonts"
    -sENVIRONMENT=web,worker
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    # Growth with threads slows the script side's heap access a little (emcc warns of it); a
    # fixed size would have to be the most a session can need, reserved on every phone.
    -sINITIAL_MEMORY=268435456 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2147483648
    -Wno-pthreads-mem-growth
    -sPTHREAD_POOL_SIZE=4
    -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,ccall,UTF8ToString
    # The browser test's probes live in a library: naming them pulls them in.
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_td_probe_button,_td_probe_steer,_td_probe_pref_int,_td_probe_saving_problem
    -lidbfs.js)
endfunction()
