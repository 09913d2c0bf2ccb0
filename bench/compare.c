/* Runs programs by turns, each with the same standard input and its output
 * thrown away, and prints each one's median wall time, and the first one's
 * time as a ratio of each other's. Taking turns spreads any drift of the
 * machine over all of them. (No memory here: a child's rusage counts the
 * memory of this process too, up to the exec.)
 *
 * usage: compare RUNS INPUT PROGRAM OTHER... */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

struct measures {
    const char* program;
    double* times; /* microseconds, one per run */
};

static void run_once(struct measures* m, int run, const char* input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {(char*)m->program, NULL};
    struct timespec start, end;
    int status;
    pid_t pid;
    clock_gettime(CLOCK_MONOTONIC, &start);
    if (posix_spawn(&pid, m->program, &actions, NULL, argv, environ) != 0 || waitpid(pid, &status, 0) != pid) {
        fprintf(stderr, "compare: cannot run %s\n", m->program);
        exit(1);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    posix_spawn_file_actions_destroy(&actions);
    if (run >= 0) {
        m->times[run] = (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
    }
}

static int by_value(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(double* times, int count) {
    qsort(times, (size_t)count, sizeof *times, by_value);
    return count % 2 ? times[count / 2] : (times[count / 2 - 1] + times[count / 2]) / 2;
}

int main(int argc, char** argv) {
    if (argc < 5 || atoi(argv[1]) < 1) {
        fprintf(stderr, "usage: compare RUNS INPUT PROGRAM OTHER...\n");
        return 2;
    }
    const int runs = atoi(argv[1]), count = argc - 3;
    const char* input = argv[2];
    struct measures* all = calloc((size_t)count, sizeof *all);
    for (int p = 0; p < count; ++p) {
        all[p].program = argv[3 + p];
        all[p].times = malloc(sizeof(double) * (size_t)runs);
    }
    for (int run = -1 - runs / 10; run < runs; ++run) { /* the first ones warm the caches */
        for (int p = 0; p < count; ++p) run_once(&all[p], run < 0 ? -1 : run, input);
    }
    const double first = median(all[0].times, runs);
    for (int p = 0; p < count; ++p) {
        const double m = p == 0 ? first : median(all[p].times, runs);
        const char* slash = strrchr(all[p].program, '/');
        printf("  %-12s median %10.1f us", slash ? slash + 1 : all[p].program, m);
        if (p > 0) printf("  first/this %.2f", first / m);
        printf("\n");
    }
    return 0;
}
