/*
 * greeter: enters a world, welcomes everybody who arrives, answers "hello"
 * (from people, not from other bots) and leaves on Ctrl-C.
 *
 *   LV_PASSWORD=secret greeter HOST PORT CITIZEN WORLD [NAME]
 *
 * CITIZEN is the citizen number the bot runs under and LV_PASSWORD that
 * citizen's privilege password (kept out of the command line, where every
 * user of the machine could read it).
 */
#define _POSIX_C_SOURCE 200809L
#include <ctype.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <lv.h>

static volatile sig_atomic_t stopping;
static const char *world;

static void on_signal(int sig) { stopping = 1; }

/* True when text contains word, whatever the case. */
static int mentions(const char *text, const char *word) {
  size_t n = strlen(word);
  for (; *text; ++text) {
    size_t i = 0;
    while (i < n && tolower((unsigned char)text[i]) == word[i]) ++i;
    if (i == n) return 1;
  }
  return 0;
}

/* Handlers read the event's attributes; the instance is current, so lv_say
   answers from it. */
static void on_arrival(void) {
  char line[300];
  const char *name = lv_string(LV_AVATAR_NAME);
  printf("greeter: %s arrived\n", name);
  snprintf(line, sizeof line, "Welcome to %s, %s!", world, name);
  int rc = lv_say(line);
  if (rc) fprintf(stderr, "greeter: cannot greet (reason %d)\n", rc);
  fflush(stdout);
}

static void on_chat(void) {
  char line[300];
  const char *name = lv_string(LV_AVATAR_NAME);
  const char *text = lv_string(LV_CHAT_MESSAGE);
  printf("greeter: %s: %s\n", name, text);
  /* Bots ("[name]") get no answer: two greeters would answer each other for ever. */
  if (name[0] != '[' && mentions(text, "hello")) {
    snprintf(line, sizeof line, "Hello, %s!", name);
    int rc = lv_say(line);
    if (rc) fprintf(stderr, "greeter: cannot answer (reason %d)\n", rc);
  }
  fflush(stdout);
}

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: LV_PASSWORD=... %s HOST PORT CITIZEN WORLD [NAME]\n", argv[0]);
    return 2;
  }
  const char *password = getenv("LV_PASSWORD");
  const char *name = argc > 5 ? argv[5] : "Greeter";
  world = argv[4];
  if (!password) {
    fprintf(stderr, "greeter: LV_PASSWORD is not set\n");
    return 2;
  }

  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigaction(SIGINT, &sa, NULL);
  sigaction(SIGTERM, &sa, NULL);

  int rc = lv_init(LV_BUILD);
  if (rc) {
    fprintf(stderr, "greeter: lv_init: reason %d\n", rc);
    return 1;
  }
  lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
  /* Set before lv_create, so every instance gets them; the world sends
     only the events that have a handler. */
  lv_event_set(LV_EVENT_AVATAR_ADD, on_arrival);
  lv_event_set(LV_EVENT_CHAT, on_chat);

  /* No callbacks are set, so create, login and enter wait for their answers. */
  if ((rc = lv_create(argv[1], atoi(argv[2]), NULL)) != 0) {
    fprintf(stderr, "greeter: cannot reach the universe (reason %d)\n", rc);
    lv_term();
    return 1;
  }
  lv_int_set(LV_LOGIN_OWNER, atoi(argv[3]));
  lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, password);
  lv_string_set(LV_LOGIN_NAME, name);
  if ((rc = lv_login()) != 0 || (rc = lv_enter(world)) != 0) {
    fprintf(stderr, "greeter: cannot log in or enter %s (reason %d)\n", world, rc);
    lv_destroy();
    lv_term();
    return 1;
  }
  /* Where the bot stands. */
  lv_int_set(LV_MY_X, 0);
  lv_int_set(LV_MY_Y, 0);
  lv_int_set(LV_MY_Z, 0);
  lv_int_set(LV_MY_YAW, 0);
  lv_state_change();
  printf("greeter: in %s as [%s]\n", world, name);
  fflush(stdout);

  /* Everything happens inside lv_wait; a signal only sets the flag. */
  while (!stopping) lv_wait(100);

  printf("greeter: leaving\n");
  lv_destroy();
  lv_term();
  return 0;
}
