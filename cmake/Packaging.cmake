# The two Debian packages `cpack -G DEB` makes in the build folder, one for each install
# component:
#   quelmo-harvest (component harvest)  the command-line tool: libcurl and the TLS roots, no Qt
#   quelmo         (component window)   the window, its desktop entry, icons and AppStream file
# The window carries the engine inside it, so it needs nothing from quelmo-harvest.
# A package installs under the prefix the programs were built for, so that an installed copy
# recognises its folder: configure a Release build with -DCMAKE_INSTALL_PREFIX=/usr for one of
# the usual layout.

find_program(QUELMO_GZIP gzip REQUIRED)

# quelmo_install_gzipped(FILE DESTINATION COMPONENT): installs FILE compressed as Debian keeps
# manual pages and changelogs: gzip -9n, so that the bytes depend on the text only (no file
# name, no time stamp).
function(quelmo_install_gzipped file destination component)
  get_filename_component(file ${file} ABSOLUTE)
  get_filename_component(name ${file} NAME)
  set(copy ${CMAKE_BINARY_DIR}/gzipped/${component}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
    COMMAND ${QUELMO_GZIP} -9nf ${copy}
    DEPENDS ${file}
    VERBATIM)
  add_custom_target(quelmo_gzipped_${component}_${name} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination} COMPONENT ${component})
endfunction()

# quelmo_install_package_docs(COMPONENT PACKAGE): the copyright file and the changelog that
# every package keeps in its documentation folder.
function(quelmo_install_package_docs component package)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${package})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${doc}
          COMPONENT ${component})
  # The packaging lives in the program's own tree, so the version has no Debian revision and
  # the package is native: its changelog is changelog.gz.
  quelmo_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${doc} ${component})
endfunction()

quelmo_install_package_docs(harvest quelmo-harvest)
if(QUELMO_BUILD_GUI)
  quelmo_install_package_docs(window quelmo)
endif()

set(CPACK_PACKAGE_VENDOR "quelmo developers")
set(CPACK_PACKAGE_CONTACT "quelmo developers <quelmo@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quelmo.example.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE quelmo)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The shared libraries come from dpkg-shlibdeps; what the programs use without linking it is
# named for each package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Each description's first line is the package's summary, the rest its long description,
# wrapped by hand: CPack indents each line but wraps none. (CPACK_PACKAGE_DESCRIPTION_SUMMARY
# stays unset: CPack would put that one summary in front of both.)
set(CPACK_DEBIAN_HARVEST_PACKAGE_NAME quelmo-harvest)
set(CPACK_COMPONENT_HARVEST_DISPLAY_NAME quelmo-harvest)
# The TLS roots for the https site.
set(CPACK_DEBIAN_HARVEST_PACKAGE_DEPENDS "ca-certificates")
string(CONCAT CPACK_DEBIAN_HARVEST_DESCRIPTION
  "collect QUELMO shop listings into a CSV file, from the command line\n"
  "quelmo-harvest visits the listings of the QUELMO shop directory for the chosen\n"
  "categories and prefectures, politely, one page at a time with a pause after\n"
  "each, and writes one row per shop to a Shift-JIS (or UTF-8) CSV file that\n"
  "opens cleanly in Excel. It can follow every page of a listing, resume a run\n"
  "that was cut off, and report each page fetched as a JSON line.\n"
  "\n"
  "This is the tool for scripts and servers; it needs no graphical desktop. The\n"
  "window is in the package quelmo.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME quelmo)
set(CPACK_COMPONENT_WINDOW_DISPLAY_NAME quelmo)
# The UI font, Qt's Japanese button captions, the opener of the finished file, the TLS roots.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS
    "fonts-ipafont-gothic, qt6-translations-l10n, xdg-utils, ca-certificates")
string(CONCAT CPACK_DEBIAN_WINDOW_DESCRIPTION
  "collect QUELMO shop listings into a CSV file, in a window\n"
  "quelmo opens a small window in Japanese: tick the categories (bone-setting and\n"
  "acupuncture clinics, massage and esthetic salons) and the prefectures, choose\n"
  "a file, and it visits the listings of the QUELMO shop directory one page at a\n"
  "time, writing one row per shop to a Shift-JIS CSV file that opens cleanly in\n"
  "Excel. A run can be cancelled and resumed later.\n"
  "\n"
  "The same engine runs without a window in the package quelmo-harvest.")

# CPack collects the components of every install() in the tree, so it comes after them all.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL include CPack)
