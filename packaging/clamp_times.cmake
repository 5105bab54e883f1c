# Run by cpack on its staging folder before the package is made: every file
# gets the sources' date (SOURCE_DATE_EPOCH) instead of the build's, so that
# the package's bytes do not depend on when it was built.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
    COMMAND_ERROR_IS_FATAL ANY)
endif()
