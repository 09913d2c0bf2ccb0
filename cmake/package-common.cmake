# What both package scripts need so that the same sources give the same
# bytes: one time for every file, and permissions whatever the umask.

# SOURCE_DATE_EPOCH where it is set, otherwise now: sets `epoch`, and
# SOURCE_DATE_EPOCH for the tools run after.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  string(TIMESTAMP epoch "%s" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()

# Folders and the programs (the `paths` below `stage` that match
# `programs`) 755, other files 644.
function(same_permissions stage programs paths)
  foreach(path IN LISTS paths)
    if(IS_DIRECTORY "${stage}/${path}" OR path MATCHES "${programs}")
      file(CHMOD "${stage}/${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${stage}/${path}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endforeach()
endfunction()

# The `paths` below `stage` stamped with `epoch` by `touch`, links themselves
# rather than what they point at.
function(same_times touch stage paths)
  foreach(path IN LISTS paths)
    execute_process(COMMAND "${touch}" -h -d @${epoch} "${stage}/${path}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "touch could not set the time of ${path}")
    endif()
  endforeach()
endfunction()
