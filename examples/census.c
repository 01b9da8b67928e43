/*
 * census: counts the objects of the 5 x 5 sectors (40 x 40 cells) around a
 * point of a world, by owner and by model.
 *
 *   LV_PASSWORD=secret census HOST PORT CITIZEN WORLD [X Z]
 *
 * X and Z are in centimetres (default 0 0). The world answers a property
 * query sector by sector, at most a budget of objects at a time; the query
 * is repeated with the sequence numbers learnt so far until it is complete.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <lv.h>

#define MAX_KEYS 1024

struct tally {
  char key[LV_MAX_STRING + 1];
  int count;
};

static struct tally owners[MAX_KEYS], models[MAX_KEYS];
static int owner_count, model_count, objects;
static int sequence[5][5];
static int centre_x, centre_z;

static void count(struct tally *table, int *used, const char *key) {
  for (int i = 0; i < *used; ++i)
    if (strcmp(table[i].key, key) == 0) {
      ++table[i].count;
      return;
    }
  if (*used == MAX_KEYS) return;
  snprintf(table[*used].key, sizeof table[*used].key, "%s", key);
  table[(*used)++].count = 1;
}

/* A cell starts: remember its sequence number for its sector, so that the
   next round of the query only brings what is still missing. */
static void on_cell_begin(void) {
  int dx = lv_sector_from_cell(lv_int(LV_CELL_X)) - centre_x;
  int dz = lv_sector_from_cell(lv_int(LV_CELL_Z)) - centre_z;
  if (dx >= -2 && dx <= 2 && dz >= -2 && dz <= 2) sequence[dz + 2][dx + 2] = lv_int(LV_CELL_SEQUENCE);
}

static void on_cell_object(void) {
  char owner[16];
  snprintf(owner, sizeof owner, "%d", lv_int(LV_OBJECT_OWNER));
  count(owners, &owner_count, owner);
  count(models, &model_count, lv_string(LV_OBJECT_MODEL));
  ++objects;
}

static int by_count(const void *a, const void *b) {
  const struct tally *x = a, *y = b;
  return x->count != y->count ? y->count - x->count : strcmp(x->key, y->key);
}

static void report(const char *title, struct tally *table, int used) {
  qsort(table, used, sizeof *table, by_count);
  for (int i = 0; i < used; ++i) printf("%s %s: %d\n", title, table[i].key, table[i].count);
}

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: LV_PASSWORD=... %s HOST PORT CITIZEN WORLD [X Z]\n", argv[0]);
    return 2;
  }
  const char *password = getenv("LV_PASSWORD");
  if (!password) {
    fprintf(stderr, "census: LV_PASSWORD is not set\n");
    return 2;
  }
  int x = argc > 6 ? atoi(argv[5]) : 0, z = argc > 6 ? atoi(argv[6]) : 0;
  /* A cell is 1000 units; the cell of a negative coordinate rounds down. */
  centre_x = lv_sector_from_cell(x >= 0 ? x / 1000 : (x - 999) / 1000);
  centre_z = lv_sector_from_cell(z >= 0 ? z / 1000 : (z - 999) / 1000);

  int rc = lv_init(LV_BUILD);
  if (rc) return 1;
  lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
  lv_event_set(LV_EVENT_CELL_BEGIN, on_cell_begin);
  lv_event_set(LV_EVENT_CELL_OBJECT, on_cell_object);
  if ((rc = lv_create(argv[1], atoi(argv[2]), NULL)) != 0) {
    fprintf(stderr, "census: cannot reach the universe (reason %d)\n", rc);
    lv_term();
    return 1;
  }
  lv_int_set(LV_LOGIN_OWNER, atoi(argv[3]));
  lv_string_set(LV_LOGIN_PRIVILEGE_PASSWORD, password);
  lv_string_set(LV_LOGIN_NAME, "Census");
  if ((rc = lv_login()) != 0 || (rc = lv_enter(argv[4])) != 0) {
    fprintf(stderr, "census: cannot log in or enter %s (reason %d)\n", argv[4], rc);
    lv_destroy();
    lv_term();
    return 1;
  }

  /* Without LV_CALLBACK_QUERY the query waits for its answer and the cell
     events run inside the call. */
  int rounds = 0;
  do {
    if ((rc = lv_query_5x5(centre_x, centre_z, sequence)) != 0) {
      fprintf(stderr, "census: query failed (reason %d)\n", rc);
      break;
    }
    ++rounds;
  } while (!lv_bool(LV_QUERY_COMPLETE) && rounds < 1000);

  printf("census: %d objects in the 5x5 sectors around sector %d %d (%d rounds)\n", objects, centre_x,
         centre_z, rounds);
  report("owner", owners, owner_count);
  report("model", models, model_count);
  lv_destroy();
  lv_term();
  return rc ? 1 : 0;
}
