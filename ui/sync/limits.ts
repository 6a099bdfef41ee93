// Size limits of the sync's requests and of the blob-mode object.
export const SYNC_LIMITS = {
  recordChars: 1048576,
  batchRecords: 25,
  batchBytes: 3145728,
  pullPage: 50,
  blobBytes: 16384,
} as const;
