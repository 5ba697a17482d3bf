// SPDX-License-Identifier: MIT
// Validates a CycloneDX JSON document against the schema of the format
// version it names, with CycloneDX's own library (the exact version is in
// package-lock.json). Prints nothing and exits 0 when it is valid; prints
// the schema errors and exits 1 when it is not.
//
//   node validate.js FILE.cdx.json
'use strict';
const fs = require('fs');
const { Validation } = require('@cyclonedx/cyclonedx-library');

async function main(file) {
  const text = fs.readFileSync(file, 'utf8');
  // The validator refuses a version whose schema the library lacks.
  const version = JSON.parse(text).specVersion;
  const errors = await new Validation.JsonStrictValidator(version).validate(text);
  if (errors !== null) {
    console.error(`${file} is not a valid CycloneDX ${version} document:`);
    console.error(JSON.stringify(errors, null, 2));
    process.exit(1);
  }
}

main(process.argv[2]).catch((error) => {
  console.error(String(error));
  process.exit(2);
});
