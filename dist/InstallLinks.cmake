# Install-time part of Ferrovane's installation, run by `cmake --install` after the files are
# copied: the links in PREFIX/bin/ to the programs in PREFIX/lib/ferrovane/, and the desktop
# entry, whose Exec line names the link with the prefix given at install time.
# Set by the install rules before this runs: FERROVANE_LINKED (the program names to link),
# FERROVANE_APP_DIR (their folder, relative to the prefix), FERROVANE_DESKTOP_TEMPLATE.
# Links are relative (../lib/ferrovane/NAME), so they stay right in a staged install (DESTDIR),
# whose desktop entry names the final prefix. What is made here joins install_manifest.txt like
# any copied file, so the installation can be removed by its list.

# A relative prefix names a folder under the one `cmake --install` runs in; the desktop entry
# needs it whole.
get_filename_component(_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(_bin "${_prefix}/bin")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${_bin}")
foreach(_name IN LISTS FERROVANE_LINKED)
  set(_link "$ENV{DESTDIR}${_bin}/${_name}")
  message(STATUS "Installing: ${_link} -> ../${FERROVANE_APP_DIR}/${_name}")
  file(REMOVE "${_link}")
  file(CREATE_LINK "../${FERROVANE_APP_DIR}/${_name}" "${_link}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_link}")
endforeach()

# A desktop entry's Exec value: the link's path, quoted when it holds a character that the
# desktop entry rules reserve, with '"', '`', '$' and '\' escaped inside the quotes, then every
# '\' doubled as the rules for string values ask, and '%' doubled so it is no field code.
function(ferrovane_desktop_entry program template entry)
  set(_exec "${_bin}/${program}")
  set(_try "${_exec}")
  if(_exec MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" _exec "${_exec}")
    string(REPLACE "\"" "\\\"" _exec "${_exec}")
    string(REPLACE "`" "\\`" _exec "${_exec}")
    string(REPLACE "$" "\\$" _exec "${_exec}")
    set(_exec "\"${_exec}\"")
  endif()
  string(REPLACE "\\" "\\\\" _exec "${_exec}")
  string(REPLACE "%" "%%" _exec "${_exec}")
  string(REPLACE "\\" "\\\\" _try "${_try}")
  set(FERROVANE_EXEC "${_exec}")
  set(FERROVANE_TRY_EXEC "${_try}")
  set(_desktop "$ENV{DESTDIR}${_prefix}/share/applications/${entry}")
  message(STATUS "Installing: ${_desktop}")
  configure_file("${template}" "${_desktop}" @ONLY)
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${_desktop}" PARENT_SCOPE)
endfunction()

ferrovane_desktop_entry(Ferrovane "${FERROVANE_DESKTOP_TEMPLATE}" ferrovane.desktop)
if(FERROVANE_DESIGNER_DESKTOP_TEMPLATE)
  ferrovane_desktop_entry(ferrovane-designer "${FERROVANE_DESIGNER_DESKTOP_TEMPLATE}"
                          ferrovane-designer.desktop)
endif()
