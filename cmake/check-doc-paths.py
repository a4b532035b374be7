#!/usr/bin/env python3
"""check-doc-paths.py ROOT: fails when README.md or docs/*.md names a file
that is not in the tree: every path-like token in backticks (one with a '/',
or a file name with a source or data extension) and every relative link.
A bare file name counts when a file of that name lies anywhere in the tree.
Names of what a build or a run makes, and examples, are listed below."""
import glob
import os
import re
import sys

# Names the documents use that are not files of the tree: what a run or the
# release zip holds, and examples.
NOT_IN_TREE = {
    "test-plans.md", "README.txt", ".results.csv", ".plan", "plans/end-of-line.results.csv",
    "bench-A.csv", "bench-B.csv", "bench-C.csv", "SN/7",
}
EXTENSIONS = r"\.(h|cpp|inl|cmake|plan|py|sh|md|OUT|def|map|rc|manifest|ico|supp|dict|csv|json|txt|png)$"


def main(root):
    names = set()
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in (".git", "build", "dist")]
        names.update(files)
    documents = ["README.md"] + sorted(os.path.relpath(p, root) for p in glob.glob(os.path.join(root, "docs", "*.md")))
    missing, checked = [], 0
    for document in documents:
        text = open(os.path.join(root, document), encoding="utf-8").read()
        for token in re.findall(r"`([^`\n]+)`", text):
            token = token.strip().lstrip("\\")
            if (" " in token or token.startswith("-") or any(c in token for c in "<>*$")
                    or not re.search(r"/|" + EXTENSIONS, token) or token[0].isdigit()
                    or token.startswith(("/", "build/", "http")) or token in NOT_IN_TREE):
                continue
            checked += 1
            found = os.path.exists(os.path.join(root, token)) or ("/" not in token and token in names)
            if not found:
                missing.append(f"{document}: `{token}`")
        for link in re.findall(r"\]\(([^)#\s]+)", text):
            if link.startswith(("http:", "https:", "mailto:")):
                continue
            checked += 1
            if not os.path.exists(os.path.normpath(os.path.join(root, os.path.dirname(document), link))):
                missing.append(f"{document}: link {link}")
    for line in missing:
        print(f"no such file: {line}")
    print(f"{checked} file names in {len(documents)} documents, {len(missing)} missing")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
