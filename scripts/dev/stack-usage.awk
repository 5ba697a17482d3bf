# SPDX-License-Identifier: MIT
# Reads GCC call graphs (-fcallgraph-info=su, the .ci files of a build) and
# prints, for each exported function, the deepest stack the library's own
# code can reach from it: the sum of the frames along the deepest chain of
# calls. Calls into the C library are named but not counted, since their
# frames are not in the graph. Calls through a pointer are resolved by the
# indirect variable: rules "caller:targets" separated by ";", each a
# regular expression over function names; a caller's pointer calls reach
# the targets of the first rule that names it, and count as the deepest.

function short_name(label,    line, cut) {
    line = label
    cut = index(line, "\\n")
    if (cut > 0) line = substr(line, 1, cut - 1)
    cut = index(line, "(")
    if (cut > 0) line = substr(line, 1, cut - 1)
    sub(/^.* /, "", line)
    return line
}

function field(line, key,    start, rest) {
    start = index(line, key ": \"")
    if (start == 0) return ""
    rest = substr(line, start + length(key) + 3)
    return substr(rest, 1, index(rest, "\"") - 1)
}

function depth(f,    n, i, parts, best, d, c) {
    if (f in memo) return memo[f]
    if (f in visiting) {
        recursive[f] = 1
        return 0
    }
    visiting[f] = 1
    best = 0
    deepest[f] = ""
    n = split(calls[f], parts, SUBSEP)
    for (i = 1; i <= n; i++) {
        c = parts[i]
        if (c == "") continue
        if (c == "__indirect_call") {
            d = indirect_depth(f)
            c = indirect_target
        } else if (c in frame) {
            d = depth(c)
        } else {
            d = 0
        }
        if (d > best) {
            best = d
            deepest[f] = c
        }
    }
    delete visiting[f]
    memo[f] = frame[f] + best
    return memo[f]
}

# The targets a caller's calls through a pointer can reach.
function indirect_targets(caller,    n, i, rules, rule) {
    n = split(indirect, rules, ";")
    for (i = 1; i <= n; i++) {
        split(rules[i], rule, ":")
        if (short[caller] ~ rule[1]) return rule[2]
    }
    return "^$"
}

function indirect_depth(caller,    f, d, best, targets) {
    best = 0
    indirect_target = ""
    targets = indirect_targets(caller)
    for (f in frame) {
        if (short[f] ~ targets) {
            d = depth(f)
            if (d > best) {
                best = d
                indirect_target = f
            }
        }
    }
    return best
}

function chain(f,    text) {
    text = short[f] " " frame[f]
    while (deepest[f] != "") {
        f = deepest[f]
        text = text " > " short[f] " " frame[f]
    }
    return text
}

/^node:/ {
    title = field($0, "title")
    label = field($0, "label")
    if (!(title in short)) short[title] = short_name(label)
    if (match(label, /[0-9]+ bytes \([a-z,]+\)/)) {
        usage = substr(label, RSTART, RLENGTH)
        split(usage, words, " ")
        frame[title] = words[1] + 0
        if (usage ~ /dynamic/) dynamic[title] = usage
    }
}

/^edge:/ {
    source = field($0, "sourcename")
    target = field($0, "targetname")
    if (!((source, target) in seen)) {
        seen[source, target] = 1
        calls[source] = calls[source] SUBSEP target
    }
}

END {
    printf "| Export | Deepest stack, bytes | Deepest chain (function frame) | C library calls on the way |\n"
    printf "|---|---:|---|---|\n"
    count = 0
    for (f in frame) {
        if (f ~ /^Kestrova_/) roots[++count] = f
    }
    # Alphabetical, as the exports are listed everywhere else.
    for (i = 2; i <= count; i++) {
        for (j = i; j > 1 && roots[j - 1] > roots[j]; j--) {
            t = roots[j]; roots[j] = roots[j - 1]; roots[j - 1] = t
        }
    }
    for (i = 1; i <= count; i++) {
        f = roots[i]
        total = depth(f)
        # Every C library function reachable, not only those on the chain.
        delete reach
        todo[1] = f; head = 1; tail = 1; reach[f] = 1; names = ""
        while (head <= tail) {
            g = todo[head++]
            n = split(calls[g], parts, SUBSEP)
            for (k = 1; k <= n; k++) {
                c = parts[k]
                if (c == "") continue
                if (c == "__indirect_call") {
                    targets = indirect_targets(g)
                    for (t in frame) {
                        if (short[t] ~ targets && !(t in reach)) { reach[t] = 1; todo[++tail] = t }
                    }
                    continue
                }
                if (!(c in frame)) {
                    if (!(("x" c) in reach)) { reach["x" c] = 1; names = names " " short[c] }
                } else if (!(c in reach)) {
                    reach[c] = 1; todo[++tail] = c
                }
            }
        }
        printf "| `%s` | %d | %s | %s |\n", f, total, chain(f), (names == "" ? "none" : substr(names, 2))
    }
    for (f in recursive) printf "\nRecursion through %s: the stack is not bounded by this figure.\n", short[f]
    for (f in dynamic) printf "\n%s has a frame of dynamic size (%s).\n", short[f], dynamic[f]
}
