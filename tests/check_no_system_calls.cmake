# Fails if the library LIBRARY calls the system: the conversation with the
# terminal is pure logic, and the POSIX console its shell. NM lists the
# symbols the library needs from elsewhere.
execute_process(COMMAND "${NM}" -u "${LIBRARY}" OUTPUT_VARIABLE needed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${LIBRARY}")
endif()
set(calls poll ppoll select read write open close ioctl tcgetattr tcsetattr tcflow tcflush tcgetpgrp kill raise
          sigaction clock_gettime gettimeofday time nanosleep usleep sleep fork execve)
set(found "")
foreach(call IN LISTS calls)
  # As C names them, or with a C library's versioned or internal prefix.
  if(needed MATCHES "(^|[ \n_])${call}(@[^\n]*)?\n")
    list(APPEND found ${call})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "the conversation calls the system: ${found}")
endif()
