# What a user gets from `cmake --install`, `cpack -G DEB` (Debian package) and,
# in the Windows cross build, `cpack` (a ZIP): the program, its manual page or
# guide, the licence and the changes. The version is the project's; the
# release date is the one CHANGELOG.md gives for that version.

set(UP2CL_MAINTAINER "up2cl developers <up2cl@example.org>"
    CACHE STRING "Maintainer of the packages: a name and a mail address")

set(packaging_dir ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_dir})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md)

# This version's section of CHANGELOG.md: "## VERSION (YYYY-MM-DD)" up to the
# next "## " heading.
file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog)
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
string(REGEX MATCH "\n## ${version_pattern} \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)\n" heading "${changelog}")
if(NOT heading)
  message(FATAL_ERROR "CHANGELOG.md has no section \"## ${PROJECT_VERSION} (YYYY-MM-DD)\" for this version")
endif()
set(release_year ${CMAKE_MATCH_1})
set(release_day_text ${CMAKE_MATCH_3})
math(EXPR release_month "${CMAKE_MATCH_2}")
math(EXPR release_day "${CMAKE_MATCH_3}")
string(FIND "${changelog}" "${heading}" section_start)
string(LENGTH "${heading}" heading_length)
math(EXPR section_start "${section_start} + ${heading_length}")
string(SUBSTRING "${changelog}" ${section_start} -1 release_notes)
string(FIND "${release_notes}" "\n## " section_end)
string(SUBSTRING "${release_notes}" 0 ${section_end} release_notes)

set(month_names January February March April May June July August September October November December)
math(EXPR month_index "${release_month} - 1")
list(GET month_names ${month_index} release_month_name)
string(SUBSTRING ${release_month_name} 0 3 release_month_abbreviation)
# The day of the week (Zeller's congruence; January and February count as
# months 13 and 14 of the year before), for the Debian changelog's date.
set(zeller_month ${release_month})
set(zeller_year ${release_year})
if(release_month LESS 3)
  math(EXPR zeller_month "${release_month} + 12")
  math(EXPR zeller_year "${release_year} - 1")
endif()
math(EXPR weekday "(${release_day} + (13 * (${zeller_month} + 1)) / 5 + ${zeller_year} + ${zeller_year} / 4
                   - ${zeller_year} / 100 + ${zeller_year} / 400) % 7")
set(weekday_names Sat Sun Mon Tue Wed Thu Fri)
list(GET weekday_names ${weekday} release_weekday)

# The manual page carries the version and the month of the release.
set(UP2CL_MANUAL_DATE "${release_month_name} ${release_year}")
configure_file(${PROJECT_SOURCE_DIR}/man/up2cl.1 ${packaging_dir}/up2cl.1 @ONLY)

if(WIN32)
  # The ZIP: up2cl.exe beside the texts a Windows user opens in Notepad, as
  # UTF-8 with a byte order mark and CR LF, and the example part program.
  string(ASCII 239 187 191 byte_order_mark)
  function(up2cl_windows_text source target)
    file(READ ${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${packaging_dir}/${target} "${byte_order_mark}${text}")
  endfunction()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/how-to-use.ru.txt ${packaging_dir}/how-to-use.ru.txt @ONLY)
  up2cl_windows_text(${packaging_dir}/how-to-use.ru.txt "КАК ПОЛЬЗОВАТЬСЯ.txt")
  up2cl_windows_text(${PROJECT_SOURCE_DIR}/README.md README.txt)
  up2cl_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
  install(TARGETS up2cl RUNTIME DESTINATION .)
  install(FILES ${packaging_dir}/README.txt ${packaging_dir}/LICENSE.txt "${packaging_dir}/КАК ПОЛЬЗОВАТЬСЯ.txt"
                ${PROJECT_SOURCE_DIR}/examples/DETAL1.UP DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME up2cl-${PROJECT_VERSION}-windows-x64)
else()
  include(GNUInstallDirs)
  find_program(UP2CL_GZIP gzip REQUIRED)
  # gzip -n: no name and no time stamp, so the same sources give the same
  # bytes; -9 as Debian's packages compress.
  function(up2cl_gzip file)
    execute_process(COMMAND ${UP2CL_GZIP} -9nf ${file} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "gzip ${file} failed: ${result}")
    endif()
  endfunction()
  up2cl_gzip(${packaging_dir}/up2cl.1)

  # Debian's changelog: this version's items from CHANGELOG.md, each "- "
  # line an entry and its indented lines the entry's continuation.
  string(REPLACE ";" "<semicolon>" release_notes "${release_notes}")
  string(REPLACE "`" "" release_notes "${release_notes}")
  string(REPLACE "\n" ";" note_lines "${release_notes}")
  set(entries "")
  set(in_entry FALSE)
  foreach(line IN LISTS note_lines)
    if(line MATCHES "^- (.*)")
      string(APPEND entries "  * ${CMAKE_MATCH_1}\n")
      set(in_entry TRUE)
    elseif(in_entry AND line MATCHES "^  +(.*)")
      string(APPEND entries "    ${CMAKE_MATCH_1}\n")
    else()
      set(in_entry FALSE)
    endif()
  endforeach()
  string(REPLACE "<semicolon>" ";" entries "${entries}")
  file(WRITE ${packaging_dir}/changelog
    "up2cl (${PROJECT_VERSION}) unstable; urgency=medium\n\n${entries}\n"
    " -- ${UP2CL_MAINTAINER}  ${release_weekday}, ${release_day_text} ${release_month_abbreviation} "
    "${release_year} 00:00:00 +0000\n")
  up2cl_gzip(${packaging_dir}/changelog)

  # Debian's machine-readable copyright file, made from LICENSE: its
  # copyright line and the licence text (MIT is "Expat" in Debian's names).
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*)$")
    message(FATAL_ERROR "LICENSE has no line \"Copyright (c) ...\" followed by the licence text")
  endif()
  set(copyright_holder ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" licence_text)
  string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
  string(REPLACE "\n" "\n " licence_text "${licence_text}")
  file(WRITE ${packaging_dir}/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: up2cl\n"
    "Upstream-Contact: ${UP2CL_MAINTAINER}\n\n"
    "Files: *\n"
    "Copyright: ${copyright_holder}\n"
    "License: Expat\n ${licence_text}\n")

  install(TARGETS up2cl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${packaging_dir}/up2cl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${packaging_dir}/copyright ${packaging_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME up2cl)
set(CPACK_PACKAGE_VENDOR "the up2cl developers")
set(CPACK_PACKAGE_CONTACT ${UP2CL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of milling part programs (UP) into APT-style CL files")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"up2cl reads the part programs of older milling controls (one block a line,
incremental X/Y/Z words in 0.01 mm, feed codes such as F550, one-quadrant
arcs with unsigned I/J) and writes the same tool path as an APT-style
cutter-location (CL) file of FROM/, GOTO/, FEDRAT/, ARCSLP/ and FINI
statements in absolute millimetres, so that CAM and verification tools can
read and check it.

Started without arguments it asks in Russian for the part program and the
start point; with file names it converts them in batch, can write the CL
file in the layout today's CL readers take (PARTNO/, UNITS/MM, CIRCLE/ or
chords for arcs) or the same tool path as RS274 G-code, and can draw the
tool path of a CL file as an SVG picture.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies with their least versions, as dpkg-shlibdeps (Debian:
# dpkg-dev) finds them in the program; without it, the libraries by name.
find_program(UP2CL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(UP2CL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
