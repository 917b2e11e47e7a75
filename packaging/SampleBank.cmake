# A pristine copy of the sample bank, built here so that an edited bank in the build's own suite
# folder never ends up in an installation.
set(EXAM_SAMPLE_DIR "${CMAKE_CURRENT_BINARY_DIR}/sample")
set(EXAM_SAMPLE_BANK "${EXAM_SAMPLE_DIR}/questions.dat")
add_custom_command(OUTPUT ${EXAM_SAMPLE_BANK}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${EXAM_SAMPLE_DIR}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${EXAM_SAMPLE_BANK}
    COMMAND make_sample_bank ${SAMPLE_BANK_TEXT} ${EXAM_SAMPLE_DIR}
    DEPENDS make_sample_bank ${SAMPLE_BANK_TEXT}
    COMMENT "Building the sample question bank for installation"
    VERBATIM
)
add_custom_target(exam_install_sample_bank ALL DEPENDS ${EXAM_SAMPLE_BANK})
