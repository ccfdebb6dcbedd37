# Windows libraries loaded when a program first calls them instead of at its
# start. comdlg32 (the file and colour dialogs) brings Wine's printing with it,
# and that loads CUPS and its libraries (TLS, Kerberos, D-Bus: about six
# megabytes) into every run, though most runs never open a dialog. The
# same holds for WinINet, video capture and sound (winmm), which a few
# requests use and every start loaded with the plug-ins.
#
# vx_delayed_library(<name>) defines the target vx_delayed_<name>: on x86_64 a
# delay-import library made from MinGW's import library (the linker's helper,
# __delayLoadHelper2, comes with the C runtime); elsewhere the plain library.
function(vx_delayed_library name)
  set(target vx_delayed_${name})
  if(TARGET ${target})
    return()
  endif()
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=lib${name}.a
                  OUTPUT_VARIABLE implib OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT VX_WIN_ARCH STREQUAL "x86_64" OR NOT IS_ABSOLUTE "${implib}" OR NOT EXISTS "${implib}")
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${name})
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/delayed)
  set(def ${dir}/${name}.def)
  set(out ${dir}/lib${name}_delayed.a)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${VX_MINGW_TRIPLET}-nm ${implib} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_failed)
  string(REGEX MATCHALL "I __imp_[A-Za-z0-9_]+" imports "${symbols}")
  if(nm_failed OR NOT imports)
    message(FATAL_ERROR "could not list the functions of ${implib}")
  endif()
  list(REMOVE_DUPLICATES imports)
  set(text "LIBRARY ${name}.dll\nEXPORTS\n")
  foreach(entry ${imports})
    string(REPLACE "I __imp_" "" fn "${entry}")
    string(APPEND text "  ${fn}\n")
  endforeach()
  file(WRITE ${def} "${text}")
  # Run in its folder: dlltool names the library's symbols after the path it is given.
  execute_process(COMMAND ${VX_MINGW_TRIPLET}-dlltool --input-def ${name}.def --dllname ${name}.dll
                          --output-delaylib lib${name}_delayed.a
                  WORKING_DIRECTORY ${dir} RESULT_VARIABLE dlltool_failed)
  if(dlltool_failed OR NOT EXISTS ${out})
    message(FATAL_ERROR "could not make the delay-import library ${out}")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  # A DLL that exports all its symbols does not export the library's.
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${out}
                        INTERFACE_LINK_OPTIONS "-Wl,--exclude-libs,lib${name}_delayed.a")
endfunction()
