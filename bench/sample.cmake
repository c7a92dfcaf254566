# The sample archive that `make run` imports on a machine without a display:
# the generator's "sample" set (a few invented sites with titled pages, the
# same bytes on every machine) in a profile of its own, exported by the
# program itself, so the archive is exactly what an export writes.
set(TAVROLUNDE_SAMPLE_DIR ${CMAKE_BINARY_DIR}/sample)
set(TAVROLUNDE_SAMPLE_ARCHIVE ${TAVROLUNDE_SAMPLE_DIR}/sample-cache.zip)
add_custom_command(
  OUTPUT ${TAVROLUNDE_SAMPLE_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TAVROLUNDE_SAMPLE_DIR}
  COMMAND tavrolunde-cachegen sample ${TAVROLUNDE_SAMPLE_DIR}/profile
  COMMAND tavrolunde --profile ${TAVROLUNDE_SAMPLE_DIR}/profile export ${TAVROLUNDE_SAMPLE_ARCHIVE} --yes
  DEPENDS tavrolunde-cachegen tavrolunde ${cachegen_sources}
  COMMENT "Making the sample cache archive"
  VERBATIM)
add_custom_target(sample_archive DEPENDS ${TAVROLUNDE_SAMPLE_ARCHIVE})
