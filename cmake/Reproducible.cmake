# Flags that make the build reproducible, for every target defined after this
# file is included: the source and build directories are kept out of the
# objects (__FILE__, debug information), so two checkouts build the same
# bytes.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(
        "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=."
        "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
endif()
