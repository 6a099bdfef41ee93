// The failures that the backends raise and the engine tells apart; `OfflineError` is the account
// client's own.
export { OfflineError } from '../account/errors';

export class SyncHttpError extends Error {
  readonly status: number;

  constructor(status: number, message: string) {
    super(message);
    this.name = 'SyncHttpError';
    this.status = status;
  }
}

export class VaultMismatchError extends Error {
  constructor() {
    super('vault mismatch');
    this.name = 'VaultMismatchError';
  }
}

export class BlobTooBigError extends Error {
  constructor() {
    super('');
    this.name = 'BlobTooBigError';
  }
}

// The message names the check that failed ("vault changed", "could not decrypt", ...).
export class RecordDecodeError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'RecordDecodeError';
  }
}
