#!/usr/bin/env python3
"""Validates JSON Lines against a JSON Schema (draft 2020-12).

Usage: validate_json.py [--output-schema OUTPUT_SCHEMA] SCHEMA FILE...
Every line of every FILE must be valid; also checks that the schema gives
each member a description and, in "x-unit", its unit. Prints the count of
objects checked by kind and exits 1 on the first few failures.

With --output-schema, the FILEs are manifests and SCHEMA theirs: each line
is also valid against OUTPUT_SCHEMA (that of --json) once the members that
only SCHEMA describes are taken out of it and of its entries.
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


def as_output(manifest_schema, output_schema):
    """A function that takes a manifest's own members out of an object."""
    own = set(manifest_schema["properties"]) - set(output_schema["$defs"]["file"]["properties"])
    own_entry = set(manifest_schema["$defs"]["entry"]["properties"]) - set(output_schema["$defs"]["entry"]["properties"])

    def strip(obj):
        obj = {k: v for k, v in obj.items() if k not in own}
        obj["entries"] = [{k: v for k, v in e.items() if k not in own_entry} for e in obj.get("entries", [])]
        return obj

    return strip


def main():
    args = sys.argv[1:]
    output_validator = None
    if args[0] == "--output-schema":
        output_schema = json.load(open(args[1], encoding="utf-8"))
        output_validator = jsonschema.Draft202012Validator(output_schema)
        args = args[2:]
    sys.argv[1:] = args
    schema = json.load(open(sys.argv[1], encoding="utf-8"))
    strip = as_output(schema, output_schema) if output_validator else None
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
                errors = list(validator.iter_errors(obj))
                if output_validator:
                    errors += list(output_validator.iter_errors(strip(obj)))
                for error in errors:
                    failures += 1
                    if failures <= 10:
                        print("FAIL: %s:%d: %s at %s" % (name, number, error.message[:300], list(error.absolute_path)))
    print(" ".join("%s=%d" % kv for kv in sorted(counts.items())))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
