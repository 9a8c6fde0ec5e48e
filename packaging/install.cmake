# Installing and the Debian package. Included at the end of the top-level CMakeLists.txt.
#
#   cmake --install <build> --prefix <dir>   installs the program as the package lays it out
#   cpack --config <build>/CPackConfig.cmake  builds the .deb (scripts/package.sh does it all)
#
# The layout under the prefix is what the program looks for at run time: an executable in bin/
# with share/logic-circuit-simulator/data beside it is an installed program, which then keeps each
# user's own copy of that data folder under the XDG data home.

set(LCS_PACKAGE_NAME logic-circuit-simulator)
set(LCS_SHARE_DIR share/${LCS_PACKAGE_NAME})
set(LCS_DOC_DIR share/doc/${LCS_PACKAGE_NAME})
set(LCS_ICON_SIZES 16 32 48 64 128 256)
set(LCS_PACKAGE_MAINTAINER
    "Logic circuit simulator maintainers <maintainers@users.noreply.c-seed-9f2d6418.example>"
    CACHE STRING "The Maintainer field of the Debian package")

# Folders the install makes on the way are world-readable, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(lcs_file_perms OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# ---- Files made at build time: the icons, drawn at each size, and the gzipped manual pages and
# changelog (gzip -n: no name or time stamp inside, so the package is reproducible).
add_executable(lcs_make_icons ${CMAKE_SOURCE_DIR}/packaging/icon/make_icons.cpp)
target_link_libraries(lcs_make_icons PRIVATE Qt6::Gui)

set(lcs_gen ${CMAKE_BINARY_DIR}/packaging)
set(lcs_icon_files)
foreach(size ${LCS_ICON_SIZES})
  list(APPEND lcs_icon_files ${lcs_gen}/icons/${size}x${size}/${LCS_PACKAGE_NAME}.png)
endforeach()
add_custom_command(
  OUTPUT ${lcs_icon_files}
  COMMAND lcs_make_icons ${lcs_gen}/icons ${LCS_ICON_SIZES}
  DEPENDS lcs_make_icons
  COMMENT "Drawing the desktop icons"
  VERBATIM)

set(lcs_gz_files)
function(lcs_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  set(lcs_gz_files ${lcs_gz_files} ${output} PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY ${lcs_gen}/man)
lcs_gzip(${CMAKE_SOURCE_DIR}/packaging/man/logic-circuit-simulator.1
         ${lcs_gen}/man/logic-circuit-simulator.1.gz)
lcs_gzip(${CMAKE_SOURCE_DIR}/packaging/man/circuit-tool.1 ${lcs_gen}/man/circuit-tool.1.gz)
lcs_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${lcs_gen}/changelog.gz)

add_custom_target(lcs_package_files ALL DEPENDS ${lcs_icon_files} ${lcs_gz_files})

# ---- What is installed.
install(TARGETS logic-circuit-simulator RUNTIME DESTINATION bin)
install(FILES ${lcs_gen}/man/logic-circuit-simulator.1.gz DESTINATION share/man/man1
        PERMISSIONS ${lcs_file_perms})
if(TARGET circuit-tool)
  install(TARGETS circuit-tool RUNTIME DESTINATION bin)
  install(FILES ${lcs_gen}/man/circuit-tool.1.gz DESTINATION share/man/man1
          PERMISSIONS ${lcs_file_perms})
endif()

# The data folder, as the template of every user's own copy. Its first-run flags are always those
# of a fresh install (language and terms not yet chosen), whatever a developer's own runs left in
# the source tree's copy, so that every new user is asked.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${LCS_SHARE_DIR}/data
        FILE_PERMISSIONS ${lcs_file_perms}
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE
        PATTERN start.txt EXCLUDE)
# The user guide's pages and pictures, which the build makes (circuits/guide/guide.cmake).
install(DIRECTORY ${LCS_GUIDE_DIR}/ DESTINATION ${LCS_SHARE_DIR}/data/guide
        FILE_PERMISSIONS ${lcs_file_perms}
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE
        FILES_MATCHING PATTERN "*.png" PATTERN "*.html")
file(WRITE ${lcs_gen}/start.txt "0\n0")
install(FILES ${lcs_gen}/start.txt DESTINATION ${LCS_SHARE_DIR}/data/system
        PERMISSIONS ${lcs_file_perms})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${LCS_PACKAGE_NAME}.desktop
        DESTINATION share/applications PERMISSIONS ${lcs_file_perms})
foreach(size ${LCS_ICON_SIZES})
  install(FILES ${lcs_gen}/icons/${size}x${size}/${LCS_PACKAGE_NAME}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps PERMISSIONS ${lcs_file_perms})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${lcs_gen}/changelog.gz
        DESTINATION ${LCS_DOC_DIR} PERMISSIONS ${lcs_file_perms})

# ---- The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${LCS_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The logic circuit simulator developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw and simulate small logic circuits")
# cpack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A desktop program for drawing and simulating small combinational logic
circuits: NOT, OR, NOR, XOR, AND and NAND gates and lamps on a dark canvas,
wired with horizontal and vertical lines from an input rail. In run mode the
numbered input buttons, or the keys 1 to 9, toggle the inputs; lines turn
crimson for 1 and sky blue for 0, and lamps light. Circuits are saved as
plain text files.
.
The package also holds circuit-tool, a command-line companion that checks,
evaluates and draws circuit files, prints truth tables, imports ISCAS .bench
netlists and exports structural Verilog.")
set(CPACK_PACKAGE_CONTACT "${LCS_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LCS_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies from the binaries themselves (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The lamp is the emoji "💡"; without a colour emoji font it draws as a box. The texts of the
# shipped languages need DejaVu (Latin, Cyrillic) and Noto CJK (Chinese, Japanese, Korean).
# Qt's own translations put Yes, No and the file dialogs in the user's language; the fonts draw
# the lamp and the texts of every shipped language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, fonts-noto-color-emoji, fonts-dejavu-core, fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

# The package's test builds it with cpack into a scratch folder and checks its contents; it is
# a failure where cpack or a dpkg tool is missing.
if(BUILD_TESTING)
  add_test(NAME package_contents
           COMMAND ${CMAKE_SOURCE_DIR}/tests/package_test.sh ${CMAKE_BINARY_DIR})
  # Run in the POSIX locale of a fresh machine, where the script must choose its own.
  set_tests_properties(package_contents PROPERTIES TIMEOUT 600 ENVIRONMENT "LC_ALL=C;LANG=C")
endif()
