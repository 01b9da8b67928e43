/*
 * N bots in one world from C: login, enter and show each, pump them all for
 * a few seconds with arrival and chat handlers, destroy them. Prints the
 * time of each phase, the CPU time and the peak resident memory; its twin
 * instances.py does the same through the Python package.
 *
 *   LV_PASSWORD=... bench_instances_c HOST PORT CITIZEN WORLD [N [SECONDS]]
 */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <lv.h>

static long arrivals, lines;
static void on_arrival(void) { ++arrivals; }
static void on_chat(void) { ++lines; }

static double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

static double cpu(void) {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

int main(int argc, char **argv) {
  if (argc < 5 || !getenv("LV_PASSWORD")) {
    fprintf(stderr, "usage: LV_PASSWORD=... %s HOST PORT CITIZEN WORLD [N [SECONDS]]\n", argv[0]);
    return 2;
  }
  int n = argc > 5 ? atoi(argv[5]) : 100, seconds = argc > 6 ? atoi(argv[6]) : 5;
  lv_handle *bots = calloc(n, sizeof *bots);
  double start = now();
  lv_init(LV_BUILD);
  lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
  lv_event_set(LV_EVENT_AVATAR_ADD, on_arrival);
  lv_event_set(LV_EVENT_CHAT, on_chat);
  for (int i = 0; i < n; ++i) {
    char name[32];
    snprintf(name, sizeof name, "C%d", i);
    int rc = lv_create(argv[1], atoi(argv[2]), &bots[i]);
    if (!rc) {
      lv_int_set(LV_LOGIN_OWNER, atoi(argv[3]));
      lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, getenv("LV_PASSWORD"));
      lv_string_set(LV_LOGIN_NAME, name);
      rc = lv_login();
    }
    if (!rc) rc = lv_enter(argv[4]);
    if (rc) {
      fprintf(stderr, "bot %d: reason %d\n", i, rc);
      return 1;
    }
    lv_int_set(LV_MY_X, (i % 10) * 200);
    lv_int_set(LV_MY_Z, (i / 10) * 200);
    lv_state_change();
  }
  double entered = now(), cpu_before = cpu();
  for (int i = 0; i < n; i += 10) {
    lv_instance_set(bots[i]);
    lv_say("hello from C");
  }
  lv_wait(seconds * 1000);
  double cpu_pump = cpu() - cpu_before;
  for (int i = 0; i < n; ++i) {
    lv_instance_set(bots[i]);
    lv_destroy();
  }
  lv_wait(0);
  lv_term();
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  printf("C      %d bots: in the world after %.2f s, %.2f s CPU pumping for %d s (%ld arrivals, %ld chat lines), "
         "total %.2f s (%.2f s CPU), peak RSS %ld KiB\n",
         n, entered - start, cpu_pump, seconds, arrivals, lines, now() - start, cpu(), ru.ru_maxrss);
  free(bots);
  return 0;
}
