/* Runs two programs by turns, each with the same standard input and its
 * output thrown away, and prints each one's median wall time and their
 * ratio. Taking turns spreads any drift of the machine over both.
 *
 * usage: alternate RUNS INPUT PROGRAM REFERENCE */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

/* Each launch goes through run_once, which returns one wall time or ends the whole process if the
   program cannot be started or waited for. main fills an array of times per program, and median
   sorts each in place before the ratio is taken. */
extern char **environ;

static double run_once(const char *program, const char *input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    /* The child does these opens, so each run reads the input from its start. */
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char *argv[] = {(char *)program, NULL};
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid;
    int status;
    if (posix_spawn(&pid, program, &actions, NULL, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid) {
        fprintf(stderr, "alternate: cannot run %s\n", program);
        exit(1);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    posix_spawn_file_actions_destroy(&actions);
    /* In microseconds. The nanosecond difference may be negative, and the sum evens it out: 1.9 s
       to 2.1 s gives 1000000 - 800000 = 200000. */
    return (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
}

static int by_value(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    /* Gives 1, 0 or -1; a plain difference cut to int would make times 0.5 apart equal. */
    return (x > y) - (x < y);
}

static double median(double *times, int count) {
    qsort(times, (size_t)count, sizeof *times, by_value);
    /* Five times give times[2], four the mean of times[1] and times[2]. */
    return count % 2 ? times[count / 2] : (times[count / 2 - 1] + times[count / 2]) / 2;
}

int main(int argc, char **argv) {
    if (argc != 5 || atoi(argv[1]) < 1) {
        fprintf(stderr, "usage: alternate RUNS INPUT PROGRAM REFERENCE\n");
        return 2;
    }
    const int runs = atoi(argv[1]);
    double *program = malloc(sizeof(double) * (size_t)runs);
    double *reference = malloc(sizeof(double) * (size_t)runs);
    /* These times are dropped; 25 runs warm up twice, fewer than 10 not at all. */
    for (int i = 0; i < runs / 10; ++i) { /* warm the caches */
        run_once(argv[3], argv[2]);
        run_once(argv[4], argv[2]);
    }
    for (int i = 0; i < runs; ++i) {
        program[i] = run_once(argv[3], argv[2]);
        reference[i] = run_once(argv[4], argv[2]);
    }
    const double program_median = median(program, runs);
    const double reference_median = median(reference, runs);
    printf("%-10s median %7.1f us over %d runs\n", "program", program_median, runs);
    printf("%-10s median %7.1f us over %d runs\n", "reference", reference_median, runs);
    /* Above 1, the program was slower than the reference. */
    printf("ratio of medians: %.2f\n", program_median / reference_median);
    free(program);
    free(reference);
    return 0;
}
