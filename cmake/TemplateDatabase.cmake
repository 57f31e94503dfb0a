# One template database per build, made from db/create.sql; tests copy it.
set(DERADO7RE_TEMPLATE_DIR ${CMAKE_BINARY_DIR}/template)
set(DERADO7RE_TEMPLATE_DB ${DERADO7RE_TEMPLATE_DIR}/derado7re.fdb)
add_custom_command(
  OUTPUT ${DERADO7RE_TEMPLATE_DB}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${DERADO7RE_TEMPLATE_DB}
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/create-db.sh ${DERADO7RE_TEMPLATE_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/db/create.sql ${CMAKE_SOURCE_DIR}/scripts/create-db.sh
  COMMENT "Creating the template database from db/create.sql"
  VERBATIM)
add_custom_target(template_database ALL DEPENDS ${DERADO7RE_TEMPLATE_DB})
