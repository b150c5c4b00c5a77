# The JUCE modules, compiled once into one static library that the application, the tools
# and the tests share. Debian ships JUCE 7.0.5 (juce-modules-source); it builds against the
# system's zlib, libpng and libjpeg instead of the copies upstream embeds.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
include(CalyraJuceIdleRepaint)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CALYRA_JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib freetype2 fontconfig)

add_library(calyra_juce STATIC)

target_link_libraries(calyra_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_opengl
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_processors
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags
        PkgConfig::CALYRA_JUCE_SYSTEM_LIBS
        Threads::Threads
        ${CMAKE_DL_LIBS})

# The definitions and include paths of the modules (their own and these) reach every
# consumer through the interface, so each translation unit sees the same configuration.
target_compile_definitions(calyra_juce
    PRIVATE
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_XRANDR=1
        JUCE_USE_XINERAMA=1
        JUCE_APPLICATION_NAME_STRING="Calyra"
        JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}"
    INTERFACE
        $<TARGET_PROPERTY:calyra_juce,COMPILE_DEFINITIONS>)

# SYSTEM: warnings inside JUCE's own headers are not ours to fix.
target_include_directories(calyra_juce SYSTEM INTERFACE $<TARGET_PROPERTY:calyra_juce,INCLUDE_DIRECTORIES>)

# JUCE 7.0.5 copies empty memory blocks with memcpy (nullptr, nullptr, 0) (MemoryBlock's copy
# assignment, reached by every juce::URL assignment such as HyperlinkButton::setURL): harmless,
# but fatal under -fno-sanitize-recover. Only the framework's own code is spared this one check.
if(CALYRA_SANITIZE STREQUAL "address")
    target_compile_options(calyra_juce PRIVATE -fno-sanitize=nonnull-attribute)
endif()

# Every executable links the whole framework statically, so its full debug info was copied into
# each of them (most of a test executable's size). Line tables keep backtraces through it readable.
option(CALYRA_JUCE_FULL_DEBUG_INFO "Full debug info for the JUCE modules (large)" OFF)
if(NOT CALYRA_JUCE_FULL_DEBUG_INFO)
    target_compile_options(calyra_juce PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
endif()

# The modules' own files declare the same internal names in several of them, so they cannot
# share a compiler run: the framework stays one file per run even in a batched build.
set_target_properties(calyra_juce PROPERTIES
    UNITY_BUILD OFF
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
