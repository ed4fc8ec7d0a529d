-- School-note and task attachments are read by members of their company only:
-- their buckets are private, an object is served through the authenticated
-- path or a short-lived signed address, and the company policy of the earlier
-- step (first folder = the reader's company) decides who may read.
UPDATE storage.buckets SET public = false
 WHERE id IN ('task_attachments', 'student_note_attachments') AND public;

-- Rows published before carry the public addresses; they name the same object
-- on the authenticated path now.
UPDATE nursery.student_notes
   SET attachment_urls = (SELECT array_agg(replace(u, '/storage/v1/object/public/student_note_attachments/',
                                                   '/storage/v1/object/authenticated/student_note_attachments/')
                                           ORDER BY n)
                            FROM unnest(attachment_urls) WITH ORDINALITY AS t(u, n))
 WHERE array_to_string(attachment_urls, ' ') LIKE '%/storage/v1/object/public/student_note_attachments/%';

UPDATE nursery.calendar_events
   SET metadata = jsonb_set(metadata, '{attachments}',
         (SELECT jsonb_agg(CASE WHEN jsonb_typeof(a -> 'url') = 'string'
                                THEN jsonb_set(a, '{url}', to_jsonb(replace(a ->> 'url',
                                       '/storage/v1/object/public/task_attachments/',
                                       '/storage/v1/object/authenticated/task_attachments/')))
                                ELSE a END ORDER BY n)
            FROM jsonb_array_elements(metadata -> 'attachments') WITH ORDINALITY AS t(a, n)))
 WHERE jsonb_typeof(metadata -> 'attachments') = 'array'
   AND metadata::text LIKE '%/storage/v1/object/public/task_attachments/%';
