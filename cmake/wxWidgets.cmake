# Gives two INTERFACE targets, tallywick::wx_base and tallywick::wx_core,
# whatever form the installed wxWidgets comes in. wx's include directories
# are SYSTEM so the strict warning set applies to our code only.

# A wxWidgets built with its own CMake (the Windows cross build) installs a
# package with imported targets; prefer it when present.
find_package(wxWidgets 3.2 CONFIG QUIET COMPONENTS core base)

if(TARGET wx::core AND TARGET wx::base)
    add_library(tallywick_wx_base INTERFACE)
    target_link_libraries(tallywick_wx_base INTERFACE wx::base)
    # wx's inline code names its headers (__FILE__): keep where this machine
    # installed them out of the program.
    get_filename_component(_wx_prefix "${wxWidgets_DIR}/../../.." ABSOLUTE)
    target_compile_options(tallywick_wx_base INTERFACE
        "-ffile-prefix-map=${_wx_prefix}/=wx/")
    add_library(tallywick_wx_core INTERFACE)
    target_link_libraries(tallywick_wx_core INTERFACE wx::core wx::base)
else()
    # Debian ships wx-config only; CMake 3.25's module gives variables, no
    # target. Each call overwrites the variables, so wrap them at once.
    function(tallywick_wrap_wx target)
        find_package(wxWidgets 3.2 REQUIRED MODULE COMPONENTS ${ARGN})
        add_library(${target} INTERFACE)
        target_include_directories(${target} SYSTEM
                                   INTERFACE ${wxWidgets_INCLUDE_DIRS})
        target_compile_definitions(${target}
                                   INTERFACE ${wxWidgets_DEFINITIONS})
        separate_arguments(_wx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
        target_compile_options(${target} INTERFACE ${_wx_flags})
        target_link_libraries(${target} INTERFACE ${wxWidgets_LIBRARIES})
    endfunction()
    tallywick_wrap_wx(tallywick_wx_base base)
    tallywick_wrap_wx(tallywick_wx_core core base)
endif()

add_library(tallywick::wx_base ALIAS tallywick_wx_base)
add_library(tallywick::wx_core ALIAS tallywick_wx_core)
