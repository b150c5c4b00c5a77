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
    # Two checks stay recoverable so that tests/ubsan.supp can spare the framework's headers: JUCE's
    # geometry rounds floats of any size to int (an SVG path reaching 1e35 overflows inside it),
    # and its inline copies are compiled into our own objects, out of reach of a per-target flag.
    # halt_on_error=1 in UBSAN_OPTIONS keeps them fatal everywhere else (.ci/run sets it).
    set(_calyra_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fsanitize-recover=signed-integer-overflow,float-cast-overflow -fno-omit-frame-pointer)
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
# In the address build the fuzzers share its objects (CI builds them there, sparing a whole build).
if(CALYRA_BUILD_FUZZERS)
    if(CALYRA_SANITIZE STREQUAL "thread")
        message(FATAL_ERROR "The fuzzers need AddressSanitizer: CALYRA_SANITIZE may be empty or 'address' with them")
    endif()
    target_compile_options(calyra_warnings INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(calyra_warnings INTERFACE -fsanitize=address,undefined)
endif()
