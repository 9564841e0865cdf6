list(APPEND YF_PLATFORM_SOURCES
  src/platform/content/ContentError.cpp
  src/platform/content/ContentJson.cpp
  src/platform/content/QuickJsonParser.cpp
  src/platform/content/MemorySource.cpp
  src/platform/content/DirectorySource.cpp
  src/platform/content/SettingsReader.cpp
  src/platform/content/SettingsApplier.cpp
  src/platform/content/SettingsRecord.cpp
  src/platform/content/SettingOverrides.cpp
  src/platform/content/ContentParser.cpp
  src/platform/content/ContentBuilder.cpp
  src/platform/content/ContentChecker.cpp
  src/platform/content/ContentTemplate.cpp
  src/platform/content/ContentPreparer.cpp
  src/platform/content/ContentLibrary.cpp
)

# The shipped content, compiled into the game. The glob is re-checked on every build, so adding or
# removing a content file regenerates the source as editing one does.
set(YF_CONTENT_DIR ${CMAKE_CURRENT_SOURCE_DIR}/content)
file(GLOB_RECURSE YF_CONTENT_FILES RELATIVE ${YF_CONTENT_DIR} CONFIGURE_DEPENDS ${YF_CONTENT_DIR}/*)
list(FILTER YF_CONTENT_FILES EXCLUDE REGEX "(^|/)\\.")
list(TRANSFORM YF_CONTENT_FILES PREPEND ${YF_CONTENT_DIR}/)
set(YF_EMBEDDED_CONTENT ${CMAKE_CURRENT_BINARY_DIR}/generated/EmbeddedContent.cpp)
add_custom_command(
  OUTPUT ${YF_EMBEDDED_CONTENT}
  COMMAND ${CMAKE_COMMAND} -DCONTENT_DIR=${YF_CONTENT_DIR} -DOUTPUT=${YF_EMBEDDED_CONTENT}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/content/EmbedContent.cmake
  DEPENDS ${YF_CONTENT_FILES} ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/content/EmbedContent.cmake
  COMMENT "Embedding the shipped content"
  VERBATIM)
list(APPEND YF_GAME_SOURCES ${YF_EMBEDDED_CONTENT})
