# Compiler settings shared by every target of the project: warnings, ccache and sanitizers.

find_program(CALYRA_CCACHE ccache)
if(CALYRA_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${CALYRA_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CALYRA_CCACHE}")
endif()

# Warnings for the project's own code; third-party code is compiled without them.
add_library(calyra_warnings INTERFACE)
target_compile_options(calyra_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual -Wnull-dereference)

if(CALYRA_SANITIZE STREQUAL "address")
    set(_calyra_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(CALYRA_SANITIZE STREQUAL "thread")
    set(_calyra_san_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT CALYRA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "CALYRA_SANITIZE must be empty, 'address' or 'thread', not '${CALYRA_SANITIZE}'")
endif()

if(_calyra_san_flags)
    add_compile_options(${_calyra_san_flags})
    add_link_options(${_calyra_san_flags})
    # Line tables are all a sanitizer report needs; full debug info made a sanitizer build of the
    # test executables several gigabytes, more than a CI machine's disk may hold.
    add_compile_options($<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
endif()

# The fuzz build instruments the project's own code (every target that takes the warnings above)
# for libFuzzer's coverage and for ASan+UBSan: otherwise a fuzzer sees only its harness's own
# branches and the readers it drives run unchecked. The framework stays uninstrumented, as its
# edges would swamp the corpus and its checks the speed.
if(CALYRA_BUILD_FUZZERS)
    target_compile_options(calyra_warnings INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(calyra_warnings INTERFACE -fsanitize=address,undefined)
endif()
