/* SPDX-License-Identifier: MIT */
/* A host written in C99 that logs what a text lost, through
 * kestrova_explain.h alone: the header compiles as strict C, and the three
 * exports can be called from C. It prints what a video-management program
 * would log, and checks it: line 2 of a text is an unknown key with the
 * suggestion CapVersion, and a text that begins with a byte-order mark has
 * no Model line because of it. */
#include <stdio.h>
#include <string.h>

#include "document_search.h"
#include "kestrova_explain.h"

static int failures = 0;

static void Check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

int main(void) {
    static const char misspelt[] = "Model=KD4066-0001\nCapVerison=2.0\n";
    static const char marked[] = "\xEF\xBB\xBFModel=KD4066-0001\n";
    char* json = NULL;
    size_t length = 0;
    const char* line;
    size_t line_length = 0;

    Check(KestrovaExplain_SysInfo(misspelt, sizeof misspelt - 1, &json, &length) ==
              KESTROVA_STATUS_OK,
          "KestrovaExplain_SysInfo of a text");
    if (json != NULL) {
        Check(strlen(json) == length, "the document's length is its NUL's place");
        Check(strncmp(json, "{\"schema_version\": 1, ", 22) == 0, "schema_version stands first");
        line = line_object(json, 2, &line_length);
        Check(line != NULL, "the document has line 2");
        if (line != NULL) {
            printf("line 2: %.*s\n", (int)line_length, line);
            Check(holds(line, line_length, "\"outcome\": \"ignored\", \"reason\": \"unknown-key\""),
                  "line 2 is an unknown key, ignored");
            Check(holds(line, line_length, "\"suggestion\": \"CapVersion\""),
                  "line 2's suggestion is CapVersion");
        }
        KestrovaExplain_Free(json);
    }

    json = NULL;
    Check(KestrovaExplain_SysInfo(marked, sizeof marked - 1, &json, &length) == KESTROVA_STATUS_OK,
          "KestrovaExplain_SysInfo of a text with a byte-order mark");
    if (json != NULL) {
        printf("with a byte-order mark: %s\n", json);
        Check(strstr(json, "\"Model\": {\"value\": \"\", \"state\": \"default\"}") != NULL,
              "Model keeps its default");
        Check(strstr(json, "\"warnings\": [{\"code\": \"byte-order-mark\", ") != NULL,
              "the first warning is the byte-order mark");
        line = line_object(json, 1, &line_length);
        Check(line != NULL && holds(line, line_length,
                                    "\"outcome\": \"skipped\", \"reason\": \"byte-order-mark\""),
              "line 1 is skipped for the mark");
        KestrovaExplain_Free(json);
    }

    json = NULL;
    Check(KestrovaExplain_Id("QN546-0123", &json, &length) == KESTROVA_STATUS_OK,
          "KestrovaExplain_Id");
    if (json != NULL) {
        printf("QN546-0123: %s\n", json);
        Check(strncmp(json, "{\"schema_version\": 1, \"supported\": false, ", 42) == 0,
              "an unsupported string's document");
        KestrovaExplain_Free(json);
    }

    /* Null arguments write nothing; null is freed as nothing. */
    json = (char*)misspelt;
    length = 7;
    Check(KestrovaExplain_SysInfo(NULL, 0, &json, &length) == KESTROVA_STATUS_NOT_FOUND &&
              KestrovaExplain_SysInfo(misspelt, 1, NULL, &length) == KESTROVA_STATUS_NOT_FOUND &&
              KestrovaExplain_SysInfo(misspelt, 1, &json, NULL) == KESTROVA_STATUS_NOT_FOUND &&
              KestrovaExplain_Id(NULL, &json, &length) == KESTROVA_STATUS_NOT_FOUND &&
              KestrovaExplain_Id("QN5463-0123", NULL, &length) == KESTROVA_STATUS_NOT_FOUND &&
              KestrovaExplain_Id("QN5463-0123", &json, NULL) == KESTROVA_STATUS_NOT_FOUND,
          "null arguments are refused");
    Check(json == (char*)misspelt && length == 7, "a refused call writes nothing");
    KestrovaExplain_Free(NULL);

    return failures == 0 ? 0 : 1;
}
