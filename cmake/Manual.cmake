# The manual: docs/manual/derado7re.md made into docs/derado7re.pdf of the
# program folder at build time by make_manual (Qt's text document and PDF
# writer), so that "Инструкция" of the main menu finds it after a build.
# The PDF is the program's own, not the shop's: it is made again whenever
# its text changes.
set(DERADO7RE_MANUAL_SOURCE ${CMAKE_SOURCE_DIR}/docs/manual/derado7re.md)
set(DERADO7RE_MANUAL_PDF ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/docs/derado7re.pdf)

add_executable(make_manual ${CMAKE_SOURCE_DIR}/src/reports/make_manual.cpp)
target_link_libraries(make_manual PRIVATE Qt6::Gui)
# A tool of the build, not a part of the program: kept out of its folder.
set_target_properties(make_manual PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

add_custom_command(OUTPUT ${DERADO7RE_MANUAL_PDF}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/docs
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:make_manual> ${DERADO7RE_MANUAL_SOURCE} ${DERADO7RE_MANUAL_PDF}
  DEPENDS make_manual ${DERADO7RE_MANUAL_SOURCE}
  COMMENT "Making the manual docs/derado7re.pdf"
  VERBATIM)
add_custom_target(derado7re_manual ALL DEPENDS ${DERADO7RE_MANUAL_PDF})
