# The documents name only files that exist: README.md and docs/*.md checked
# by cmake/check-doc-paths.py. Run in the default preset only.
option(KESVO_DOCS_CHECK "Check the file names the documents mention" OFF)
if(KESVO_DOCS_CHECK)
  find_program(KESVO_DOCS_PYTHON python3 REQUIRED)
  add_test(NAME docs_name_existing_files
           COMMAND ${KESVO_DOCS_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/check-doc-paths.py ${PROJECT_SOURCE_DIR})
endif()
