# Installs the program with its desktop entry, metadata, icons, manual page
# and documents, and describes the Debian package CPack makes of them.
include(GNUInstallDirs)

set(TALLYWICK_VENDOR "Pellucan Software")
set(TALLYWICK_MAINTAINER "${TALLYWICK_VENDOR} <support@pellucan.com>")
# The PNG icons' sizes, from the one list that res/make-icons.sh and the
# checks read too.
file(STRINGS "${PROJECT_SOURCE_DIR}/res/icon-sizes" _sizes REGEX "^png ")
string(REGEX REPLACE "^png +" "" _sizes "${_sizes}")
separate_arguments(TALLYWICK_ICON_SIZES UNIX_COMMAND "${_sizes}")
if(NOT TALLYWICK_ICON_SIZES)
    message(FATAL_ERROR "res/icon-sizes lists no png sizes")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/res/icon-sizes")

# Debian looks for the documents under the package's own (lower-case) name.
if(CMAKE_INSTALL_DOCDIR STREQUAL "${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME}")
    set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/tallywick")
endif()

# Directories are created 0755 whatever the umask of the one installing.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# Only the program and its data are installed: no tests, no static libraries.
set(_component tallywick)
install(TARGETS tallywick
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${_component}
    BUNDLE DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${_component})

# The Windows installer (data/windows/tallywick.nsi, made by
# scripts/release.sh) takes the release's facts from here; its copyright
# line is the About box's.
if(WIN32)
    string(REGEX REPLACE "\\\\n.*" "" TALLYWICK_COPYRIGHT "${AboutClosingLines}")
    configure_file("${PROJECT_SOURCE_DIR}/data/windows/release.nsh.in"
        "${PROJECT_BINARY_DIR}/release.nsh" @ONLY)
endif()

# The rest is the desktop integration (freedesktop.org) and the Debian
# package; other systems get the program alone from this file.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

# A stripped install also drops the compiler's notes, as Debian's own
# packages do.
if(CMAKE_STRIP)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
        set(_bin "${CMAKE_INSTALL_BINDIR}")
    else()
        set(_bin "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
    endif()
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\"
                --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}${_bin}/$<TARGET_FILE_NAME:tallywick>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()"
        COMPONENT ${_component})
endif()

# The changelog wants the release date as "Fri, 18 Dec 2026 00:00:00 +0000";
# date -R writes that form in every locale.
execute_process(
    COMMAND date -u -R -d "${TALLYWICK_RELEASE_DATE}"
    OUTPUT_VARIABLE TALLYWICK_RELEASE_DATE_RFC2822
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND date -u +%s -d "${TALLYWICK_RELEASE_DATE}"
    OUTPUT_VARIABLE TALLYWICK_RELEASE_EPOCH
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)

# Addresses go into XML as text, so escape what XML reserves.
function(tallywick_xml_escape text out_var)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
tallywick_xml_escape("${WebsiteAddress}" TALLYWICK_XML_WEBSITE)
tallywick_xml_escape("${DonationAddress}" TALLYWICK_XML_DONATION)
# Software centres need the screenshot at an https address; the README's
# docs/screenshot.png is published there on the vendor's site.
tallywick_xml_escape("${WebsiteAddress}tallywick/screenshot.png"
                     TALLYWICK_XML_SCREENSHOT)

set(_data "${PROJECT_SOURCE_DIR}/data")
set(_out "${PROJECT_BINARY_DIR}/data")
configure_file("${_data}/${TALLYWICK_APP_ID}.metainfo.xml.in"
    "${_out}/${TALLYWICK_APP_ID}.metainfo.xml" @ONLY)
configure_file("${_data}/tallywick.1.in" "${_out}/tallywick.1" @ONLY)
configure_file("${_data}/changelog.in" "${_out}/changelog" @ONLY)
configure_file("${_data}/copyright.in" "${_out}/copyright" @ONLY)

# gzip -n leaves out the name and time stamp, so the bytes depend only on
# the text.
find_program(TALLYWICK_GZIP gzip REQUIRED)
set(_gzipped)
foreach(_doc tallywick.1 changelog)
    add_custom_command(OUTPUT "${_out}/${_doc}.gz"
        COMMAND "${TALLYWICK_GZIP}" -9nkf "${_doc}"
        DEPENDS "${_out}/${_doc}"
        WORKING_DIRECTORY "${_out}"
        COMMENT "Compressing ${_doc}"
        VERBATIM)
    list(APPEND _gzipped "${_out}/${_doc}.gz")
endforeach()
add_custom_target(tallywick_docs ALL DEPENDS ${_gzipped})

install(FILES "${_data}/${TALLYWICK_APP_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications"
    COMPONENT ${_component})
install(FILES "${_out}/${TALLYWICK_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo"
    COMPONENT ${_component})
foreach(_size IN LISTS TALLYWICK_ICON_SIZES)
    install(FILES "${PROJECT_SOURCE_DIR}/res/icons/tallywick-${_size}.png"
        DESTINATION
            "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${_size}x${_size}/apps"
        RENAME "${TALLYWICK_APP_ID}.png"
        COMPONENT ${_component})
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/res/tallywick.svg"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps"
    RENAME "${TALLYWICK_APP_ID}.svg"
    COMPONENT ${_component})
install(FILES "${_out}/tallywick.1.gz"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
    COMPONENT ${_component})
install(FILES "${_out}/copyright" "${_out}/changelog.gz"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}"
    COMPONENT ${_component})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallywick)
set(CPACK_PACKAGE_VENDOR "${TALLYWICK_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${TALLYWICK_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${WebsiteAddress}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "number converter for decimal, hexadecimal and binary")
# CPack puts the summary above this and indents it for the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Tallywick is a small desktop program that converts a whole number between
decimal, upper-case hexadecimal and binary, quicker to reach for than a
general-purpose calculator.

Type a number into the Decimal, Hex or Binary field and press Enter or click
Convert: all three fields then show the same unsigned 32-bit number in the
three bases. Text that is not a number in the field's base is ignored.]=])
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALLYWICK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};${_component};/")
# CPack stamps every file in the package with SOURCE_DATE_EPOCH when it is
# set (CI sets the commit's time). Where it is not, the release date stands
# in, rather than the build's own times, so that two builds of the same
# sources still give the same bytes.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")
# Installed-Size counted as dpkg counts it, not from the staging disk.
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebInstalledSize.cmake")
file(WRITE "${CPACK_PROJECT_CONFIG_FILE}" "\
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${TALLYWICK_RELEASE_EPOCH})
endif()
")
include(CPack)
