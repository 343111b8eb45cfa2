# Hardening and reproducibility flags for every target defined after this
# file is included: the program and the libraries linked into it.
option(TALLYWICK_HARDENING "Build with hardening flags (GCC/Clang on Linux)" ON)

if(TALLYWICK_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)

    # glibc warns about _FORTIFY_SOURCE without optimisation, which -Werror
    # turns into an error, so Debug builds go without it.
    add_compile_definitions(
        "$<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>")
    add_compile_options(-fstack-protector-strong)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Keep the source and build directories out of the objects (__FILE__,
    # debug information), so two checkouts build the same bytes.
    add_compile_options(
        "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=."
        "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
endif()
