# When the packages say they were made: SOURCE_DATE_EPOCH where it is set,
# so that the same sources give the same bytes, otherwise now. Sets `epoch`,
# and SOURCE_DATE_EPOCH for the tools run after.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  string(TIMESTAMP epoch "%s" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
