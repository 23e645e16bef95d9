# Which devices and host services each build has: the one place that says so. The sources
# under src/ are shared; the files named here belong to one build only and the other leaves
# them out.
#
#   native   the live window (SDL2: the window, its key codes, its beeps), the headless
#            screen, PNG snapshots (libpng), the shut-down signals, and zepra-strip.
#   web      the page's canvas device (WebAssembly through emscripten), the headless screen
#            for replay scripts; no threads, no signals, no PNG files, no X11/SDL.
# Both draw text from the glyph table made from the font at build time (tools/glyphs).
#
# Included by sources.cmake, which filters its lists for this build with zepra_keep_this_build.
# Sets ZEPRA_BUILD (native or web). Paths are relative to src/; one ending in "/" is a folder.

if(EMSCRIPTEN)
  set(ZEPRA_BUILD web)
else()
  set(ZEPRA_BUILD native)
endif()

set(ZEPRA_NATIVE_ONLY
  platform/screen/live.cpp
  platform/screen/sdl_keys.cpp
  platform/screen/beeper.cpp
  platform/screen/png.cpp
  platform/screen/shutdown_signals.cpp
  platform/screen/stderr_aside.cpp
  platform/screen/x_connection.cpp
  strip/
  app/zepra_1s.cpp
  app/zepra-replay.cpp
  app/zepra-strip.cpp)

set(ZEPRA_WEB_ONLY
  platform/screen/web_device.cpp
  platform/screen/web_host.cpp
  app/zepra-web.cpp)

# Drops from the list in `var` the files that belong to the other build.
function(zepra_keep_this_build var)
  if(ZEPRA_BUILD STREQUAL "web")
    set(other ${ZEPRA_NATIVE_ONLY})
  else()
    set(other ${ZEPRA_WEB_ONLY})
  endif()
  set(kept "")
  foreach(file ${${var}})
    file(RELATIVE_PATH rel ${ZEPRA_SRC} ${file})
    set(drop FALSE)
    foreach(entry ${other})
      if(rel STREQUAL entry)
        set(drop TRUE)
      elseif(entry MATCHES "/$")
        string(LENGTH "${entry}" n)
        string(SUBSTRING "${rel}" 0 ${n} head)
        if(head STREQUAL entry)
          set(drop TRUE)
        endif()
      endif()
    endforeach()
    if(NOT drop)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

