#!/usr/bin/env python3
"""Validates JSON Lines against a JSON Schema (draft 2020-12).

Usage: validate_json.py SCHEMA FILE...
Every line of every FILE must be valid; also checks that the schema gives
each member a description and, in "x-unit", its unit. Prints the count of
objects checked by kind and exits 1 on the first few failures.
"""
import json
import sys

import jsonschema


def members_lacking_docs(schema):
    """The paths of members ("properties") without a description or a unit."""
    defs = schema.get("$defs", {})
    lacking = []

    def walk(node, path, in_condition):
        if isinstance(node, dict):
            for name, member in node.get("properties", {}).items() if not in_condition else []:
                target = member
                if "$ref" in member and "description" not in member:
                    target = defs[member["$ref"].split("/")[-1]]
                if "description" not in target or "x-unit" not in target:
                    lacking.append(path + "/" + name)
            for key, value in node.items():
                # "if" clauses and the per-kind narrowing name members only to select them
                walk(value, path + "/" + key, in_condition or key in ("if", "then", "else", "not"))
        elif isinstance(node, list):
            for i, value in enumerate(node):
                walk(value, "%s/%d" % (path, i), in_condition)

    walk(schema, "", False)
    return lacking


def main():
    schema = json.load(open(sys.argv[1], encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    failures = 0
    lacking = members_lacking_docs(schema)
    for path in lacking:
        print("FAIL: schema member without description or x-unit: " + path)
    failures += len(lacking)
    validator = jsonschema.Draft202012Validator(schema)
    counts = {}
    for name in sys.argv[2:]:
        with open(name, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                obj = json.loads(line)
                kind = "summary" if "summary" in obj else obj.get("status", "?")
                counts[kind] = counts.get(kind, 0) + 1
                for kind_seen in {e["kind"] for e in obj.get("entries", [])}:
                    counts["entry " + kind_seen] = counts.get("entry " + kind_seen, 0) + 1
                for error in validator.iter_errors(obj):
                    failures += 1
                    if failures <= 10:
                        print("FAIL: %s:%d: %s at %s" % (name, number, error.message[:300], list(error.absolute_path)))
    print(" ".join("%s=%d" % kv for kv in sorted(counts.items())))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
